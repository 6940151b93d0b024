#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/block_device.h"
#include "platform/storage/boot_sector.h"
#include "platform/storage/dos_error.h"
#include "platform/storage/fat_directory.h"
#include "platform/storage/fat_table.h"

namespace ravelton::platform {

// A directory or file that holds a cluster, by its full DOS path ("\" for the root).
struct ClusterHolder {
    std::string path;
    bool directory = false;
};

// The first holder, other than the entry at `self`, of any of `clusters` (runs in any order):
// the FAT32 root's chain, a subdirectory's chain, or with `filesToo` a file's chain as far as
// its size reaches. Walks the tree from the root, each directory once and at most kMaxDepth
// deep, and no chain further than the volume's clusters; a part of the tree that cannot be
// read is passed over. Reads only.
inline constexpr std::size_t kMaxHolderDepth = 32;
Expected<std::optional<ClusterHolder>, DosError> OtherHolder(BlockDevice& device, const FatGeometry& g,
                                                             std::vector<ClusterRun> clusters, SlotPlace self, bool filesToo);

}  // namespace ravelton::platform
