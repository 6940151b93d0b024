#include "platform/storage/fat_volume.h"

#include <algorithm>
#include <cctype>

#include "platform/storage/cluster_holders.h"
#include "platform/storage/disk_error.h"

namespace ravelton::platform {
namespace {

// DOS's capitals of code page 437: ASCII, and the small letters whose capitals are in the page,
// as a program that lists "ÜBER.TXT" as "über.txt" hands it back.
int Capital(char c) {
    static constexpr unsigned char kSmall[] = {0x81, 0x82, 0x84, 0x86, 0x87, 0x91, 0x94, 0xA4};
    static constexpr unsigned char kCapital[] = {0x9A, 0x90, 0x8E, 0x8F, 0x80, 0x92, 0x99, 0xA5};
    auto u = static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < std::size(kSmall); ++i)
        if (u == kSmall[i]) return kCapital[i];
    return std::toupper(u);
}

bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Capital(x) == Capital(y); });
}

}  // namespace

Expected<StoredEntry, DosError> FatVolume::Child(std::uint32_t directory, const std::string& name, DosError missing) {
    std::optional<StoredEntry> found;
    auto scanned = ScanDirectory(device_, g_, directory, [&](const StoredEntry& e) {
        if ((e.dos.attributes & attribute::kVolume) || IsDotEntry(e.dos.name) || !SameName(e.dos.name, name)) return true;
        found = e;
        return false;
    });
    if (found) return *found;
    TRY(std::move(scanned));
    return Fail(missing);
}

Expected<std::uint32_t, DosError> FatVolume::DirectoryCluster(const DosPath& directory) {
    if (directory.size() > kMaxDepth) return Fail(DosError::PathNotFound);
    std::vector<std::uint32_t> ancestors;
    if (g_.type == FatType::Fat32) ancestors.push_back(g_.rootCluster);
    std::uint32_t cluster = 0;
    for (const std::string& name : directory) {
        const StoredEntry e = TRY(Child(cluster, name, DosError::PathNotFound));
        if (!(e.dos.attributes & attribute::kDirectory)) return Fail(DosError::PathNotFound);
        std::uint32_t next = e.firstCluster;
        if (next < 2 || next > g_.MaxCluster() || std::find(ancestors.begin(), ancestors.end(), next) != ancestors.end())
            return Fail(DosError::GeneralFailure);
        ancestors.push_back(next);
        cluster = next;
    }
    return cluster;
}

Expected<StoredEntry, DosError> FatVolume::Lookup(const DosPath& path) {
    const std::uint32_t parent = TRY(DirectoryCluster(DosPath(path.begin(), path.end() - 1)));
    return Child(parent, path.back(), DosError::FileNotFound);
}

Expected<std::unique_ptr<DirectoryListing>, DosError> FatVolume::List(const DosPath& directory) {
    const std::uint32_t cluster = TRY(DirectoryCluster(directory));
    std::vector<DirEntry> entries;
    TRY(ScanDirectory(device_, g_, cluster, [&](const StoredEntry& e) {
        // The label is the volume's, not a file: finds get it from VolumeLabel.
        if (!(e.dos.attributes & attribute::kVolume)) entries.push_back(e.dos);
        return true;
    }));
    return std::make_unique<WholeListing>(std::move(entries));
}

Expected<std::unique_ptr<OpenFile>, DosError> FatVolume::Open(const DosPath& file, OpenMode mode) {
    if (file.empty()) return Fail(DosError::AccessDenied);
    const StoredEntry entry = TRY(Lookup(file));
    if (entry.dos.attributes & attribute::kDirectory) return Fail(DosError::AccessDenied);
    if (mode != OpenMode::Read && (entry.dos.attributes & attribute::kReadOnly)) return Fail(DosError::AccessDenied);
    // A volume that takes no writes says so at the open, as a read-only drive does.
    if (mode != OpenMode::Read && device_.ReadOnly()) return Fail(DosError::WriteProtected);
    return FatFile::Open(device_, g_, entry, mode != OpenMode::Write, mode != OpenMode::Read, now_);
}

Expected<void, DosError> FatVolume::SetAttributes(const DosPath& path, std::uint8_t attributes) {
    constexpr std::uint8_t kSettable = attribute::kReadOnly | attribute::kHidden | attribute::kSystem | attribute::kArchive;
    if (path.empty() || (attributes & ~kSettable)) return Fail(DosError::AccessDenied);
    const StoredEntry entry = TRY(Lookup(path));
    if (device_.ReadOnly()) return Fail(DosError::WriteProtected);
    std::vector<std::uint8_t> sector(g_.bytesPerSector);
    TRY(AsDosResult(device_.Read({entry.place.sector}, sector), Transfer::Read));
    std::uint8_t& stored = sector[entry.place.offset + slot::kAttributes];
    stored = static_cast<std::uint8_t>((stored & ~kSettable) | attributes);
    TRY(AsDosResult(device_.Write({entry.place.sector}, sector), Transfer::Write));
    return {};
}

std::optional<DirEntry> FatVolume::VolumeLabel() {
    std::optional<DirEntry> label;
    // A root that cannot be read all through has the label it showed, or none.
    static_cast<void>(ScanDirectory(device_, g_, 0, [&](const StoredEntry& e) {
        if (!(e.dos.attributes & attribute::kVolume)) return true;
        label = DirEntry{e.dos.name, attribute::kVolume, 0, e.dos.date, e.dos.time};
        return false;
    }));
    return label;
}

}  // namespace ravelton::platform
