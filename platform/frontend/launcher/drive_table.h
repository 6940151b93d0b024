#pragma once
#include <string>

#include "platform/machine/machine_config.h"
#include "platform/storage/attach_disk.h"

namespace ravelton::platform {

// What --list-drives prints: a row for each drive of the machine (letter, kind, backing,
// partition, file system, size, label, access) under a heading, then for each partition its
// disk, number, GPT name and type or MBR type, start and size, and for each drive that serves
// only sectors the reason its file system is not served. Text taken from disks and paths
// is made safe for a terminal.
std::string DriveTable(const MachineConfig& config, const DiskDrives& disks);

}  // namespace ravelton::platform
