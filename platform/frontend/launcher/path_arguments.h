#pragma once
#include <string>
#include <vector>

#include "platform/machine/machine_config.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

// What a path given without an option is, by what it holds: that decides its drive.
enum class PathKind {
    Floppy,     // a FAT volume of 160K to 2.88M, or a file of a floppy's size without one: A:, then B:
    Disk,       // any other volume, a partitioned disk, a block device, or a path with @N: C:, D:, ...
    Directory,  // the next fixed drive
    File,       // a file that is not a volume: its directory is the next fixed drive, and the start
};

// Looks at the path (and its first sector); the reason in words when it cannot be a drive.
Expected<PathKind, std::string> ClassifyPath(const std::string& path, int partition);

// Expands the drives given as PATH@all (ExpandAllPartitions) and adds the letters their other
// partitions took to `taken`.
Expected<void, std::string> ExpandAllPartitionsTaking(MachineConfig& config, std::string& taken);

// Attaches each path as the next free drive of its kind, a PATH@all as one for each of its FAT
// partitions. `claimed` holds the letters that
// --drive gave: they keep what they have. A drive the paths do not take keeps its default
// (C: the start directory, A: an empty floppy drive). The first file that is not a volume makes
// its directory the start drive, and is the file the program opens at start. The refusal is one line naming the path and saying
// why.
Expected<void, std::string> AttachPathArguments(const std::vector<std::string>& paths, const std::string& claimed,
                                                MachineConfig& config);

}  // namespace ravelton::platform
