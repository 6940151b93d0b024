#pragma once
#include "platform/host/host_error.h"
#include "platform/storage/dos_error.h"

namespace ravelton::platform {

// The one place where a host errno becomes the DOS error a program sees.
DosError DosErrorFromHost(HostError error, DosError otherwise = DosError::GeneralFailure);

}  // namespace ravelton::platform
