#pragma once
#include <string>

#include "platform/machine/machine_config.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

// The first line of every recording, which marks a file as one that may be written over.
inline constexpr const char* kRecordingHead = "# A session recorded in the window. Replay it with the same machine:";

// Why the run's trace or recording may not be written where the options say (one line), before
// either is opened: a file that is one of the run's images or a block device, the two naming one
// file, or an existing file that is not an earlier output of the same kind. Empty paths and `-`
// for the trace are no file.
Expected<void, std::string> CheckOutputFiles(const std::string& tracePath, const std::string& recordPath,
                                             const MachineConfig& machine);

}  // namespace ravelton::platform
