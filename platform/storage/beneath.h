#pragma once
#include <sys/types.h>
#include <string>

#include "platform/host/host_error.h"
#include "platform/host/unique_fd.h"
#include "platform/machine/machine_config.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

// Opens a path relative to a directory descriptor without ever leaving that directory: no
// "..", absolute path or symlink can lead outside it. The descriptor, or how the open failed.
Expected<UniqueFd, HostError> OpenBeneath(int rootFd, const std::string& relative, int flags, mode_t mode = 0,
                                          Confinement confinement = Confinement::Kernel);

// The confinement a drive over this directory can have: the kernel's where openat2 answers, else
// the walk.
Confinement UsableConfinement(int rootFd, Confinement wanted);

}  // namespace ravelton::platform
