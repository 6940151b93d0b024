#pragma once
#include <string>

#include "platform/machine/machine_config.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

// Two drives that write one disk each keep their own idea of its FAT and corrupt it. The same
// image file or device (by any name or link), given twice, is refused unless every use of it
// but one is read-only; two different partitions of one disk (@N and @M) are apart and may
// both be written. A whole disk, or its first FAT partition as a path without @N names it,
// overlaps every other use of that disk. The refusal is one line naming both drives.
Expected<void, std::string> RefuseSharedDisks(const MachineConfig& config);

}  // namespace ravelton::platform
