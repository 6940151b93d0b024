#include "platform/storage/boot_sector.h"

#include <bit>
#include <cstdio>

#include "platform/machine/little_endian.h"

namespace ravelton::platform {
namespace {

std::string Num(std::uint64_t n) { return std::to_string(n); }

std::string Hex(std::uint32_t n) {
    char text[12];
    std::snprintf(text, sizeof text, "%02Xh", n);
    return text;
}

bool IsFatMedia(std::uint32_t media) { return media == 0xF0 || media >= 0xF8; }

}  // namespace

Expected<FatGeometry, std::string> ParseBootSector(std::span<const std::uint8_t> s, std::uint64_t volumeBytes) {
    if (s.size() < 512) return Fail("the boot sector is shorter than 512 bytes");
    FatGeometry g;
    g.bytesPerSector = Le(s, 11, 2);
    if (g.bytesPerSector != 512 && g.bytesPerSector != 1024 && g.bytesPerSector != 2048 && g.bytesPerSector != 4096)
        return Fail("bytes per sector " + Num(g.bytesPerSector) + " is not 512, 1024, 2048 or 4096");
    g.sectorsPerCluster = Le(s, 13, 1);
    if (g.sectorsPerCluster == 0 || !std::has_single_bit(g.sectorsPerCluster) || g.sectorsPerCluster > 128)
        return Fail("sectors per cluster " + Num(g.sectorsPerCluster) + " is not a power of two from 1 to 128");
    g.reservedSectors = Le(s, 14, 2);
    if (g.reservedSectors == 0) return Fail("there are no reserved sectors (the boot sector itself is one)");
    g.fatCount = Le(s, 16, 1);
    if (g.fatCount == 0) return Fail("the number of FATs is 0");
    std::uint32_t media = Le(s, 21, 1);
    if (!IsFatMedia(media)) return Fail("media descriptor " + Hex(media) + " is not one of a FAT volume");

    std::uint32_t total16 = Le(s, 19, 2), fat16 = Le(s, 22, 2);
    g.totalSectors = total16 != 0 ? total16 : Le(s, 32, 4);
    if (g.totalSectors == 0) return Fail("the total sector count is 0");
    bool fat32Layout = fat16 == 0;
    g.sectorsPerFat = fat32Layout ? Le(s, 36, 4) : fat16;
    if (g.sectorsPerFat == 0) return Fail("the FAT size is 0 sectors");
    g.rootEntries = Le(s, 17, 2);
    std::uint32_t entriesPerSector = g.bytesPerSector / 32;
    if (fat32Layout) {
        if (g.rootEntries != 0) return Fail("a FAT32 boot sector gives " + Num(g.rootEntries) + " root entries instead of 0");
        std::uint32_t version = Le(s, 42, 2);
        if (version != 0) return Fail("FAT32 version " + Num(version >> 8) + "." + Num(version & 0xFF) + " is not 0.0");
        std::uint32_t flags = Le(s, 40, 2);
        g.mirrored = (flags & 0x80) == 0;
        g.activeFat = g.mirrored ? 0 : flags & 0x0F;
        if (g.activeFat >= g.fatCount)
            return Fail("the active FAT " + Num(g.activeFat) + " is not one of the " + Num(g.fatCount) + " copies");
    } else {
        if (g.rootEntries == 0) return Fail("there are no root directory entries");
        if (g.rootEntries % entriesPerSector != 0)
            return Fail(Num(g.rootEntries) + " root entries do not fill whole sectors of " + Num(entriesPerSector) + " entries");
    }

    std::uint64_t fatSectors = std::uint64_t{g.fatCount} * g.sectorsPerFat;
    if (fatSectors > 0xFFFFFFFFu) return Fail("the FATs take " + Num(fatSectors) + " sectors, more than 32 bits can count");
    g.rootDirectorySectors = g.rootEntries / entriesPerSector;
    g.rootDirectorySector = g.reservedSectors + fatSectors;
    g.firstDataSector = g.rootDirectorySector + g.rootDirectorySectors;
    if (g.firstDataSector >= g.totalSectors || (g.totalSectors - g.firstDataSector) / g.sectorsPerCluster == 0)
        return Fail("the " + Num(g.totalSectors) + " sectors leave no room for a cluster after the " + Num(g.firstDataSector) +
                    " sectors of boot area, FATs and root directory");
    std::uint64_t clusters = (g.totalSectors - g.firstDataSector) / g.sectorsPerCluster;
    g.type = clusters < 4085 ? FatType::Fat12 : clusters < 65525 ? FatType::Fat16 : FatType::Fat32;
    if (g.type == FatType::Fat32 && !fat32Layout)
        return Fail(Num(clusters) + " clusters need FAT32, but the boot sector has a FAT12/16 layout");
    // mkfs.fat gives small FAT32 layouts a 16-bit total; none of those has FAT32's clusters.
    if (g.type != FatType::Fat32 && fat32Layout)
        return Fail("a FAT32 layout with only " + Num(clusters) + " clusters; FAT32 starts at 65525");
    if (clusters > 0x0FFFFFF5u) return Fail(Num(clusters) + " clusters are more than FAT32 can number");
    g.clusterCount = static_cast<std::uint32_t>(clusters);

    static constexpr std::uint64_t kEntryBits[] = {12, 16, 32};
    std::uint64_t entries = g.sectorsPerFat * g.bytesPerSector * 8 / kEntryBits[static_cast<int>(g.type)];
    if (entries < clusters + 2)
        return Fail("a FAT of " + Num(g.sectorsPerFat) + " sectors holds " + Num(entries) + " entries, too few for " +
                    Num(clusters) + " clusters");
    if (g.type == FatType::Fat32) {
        g.rootCluster = Le(s, 44, 4);
        if (g.rootCluster < 2 || g.rootCluster > g.MaxCluster())
            return Fail("the root directory cluster " + Num(g.rootCluster) + " is not one of clusters 2 to " +
                        Num(g.MaxCluster()));
        std::uint32_t fsInfo = Le(s, 48, 2);
        g.fsInfoSector = fsInfo != 0 && fsInfo < g.reservedSectors ? fsInfo : 0;
    }
    if (g.totalSectors * g.bytesPerSector > volumeBytes)
        return Fail("its " + Num(g.totalSectors) + " sectors of " + Num(g.bytesPerSector) + " bytes run past the end (" +
                    Num(volumeBytes) + " bytes)");
    return g;
}

}  // namespace ravelton::platform
