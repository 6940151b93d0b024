#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/result/expected.h"
#include "platform/storage/dos_error.h"
#include "platform/storage/open_file.h"

namespace ravelton::platform {

// DOS file attributes.
namespace attribute {
inline constexpr std::uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08, kDirectory = 0x10,
                              kArchive = 0x20;
}

// One directory entry as DOS shows it.
struct DirEntry {
    std::string name;  // 8.3, upper case, "NAME.EXT" or "NAME"
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;
    std::uint16_t date = 0, time = 0;  // DOS packed forms
};

// A directory as a search walks it, in the order DOS gives its entries. A name and the bits a
// search matches on (directory, hidden, system, volume) are known at once; the rest of an entry
// (size, date, time, read-only) may be read only when the entry is asked for in full, so a search
// that stops early, or the look-up of one name, does not pay for every entry of a big directory.
class DirectoryListing {
public:
    virtual ~DirectoryListing() = default;
    virtual std::size_t Count() const = 0;
    virtual const DirEntry& Brief(std::size_t i) const = 0;
    virtual DirEntry Full(std::size_t i) = 0;
};

// A listing whose entries are whole from the start.
class WholeListing final : public DirectoryListing {
public:
    explicit WholeListing(std::vector<DirEntry> entries) : entries_(std::move(entries)) {}
    std::size_t Count() const override { return entries_.size(); }
    const DirEntry& Brief(std::size_t i) const override { return entries_[i]; }
    DirEntry Full(std::size_t i) override { return entries_[i]; }

private:
    std::vector<DirEntry> entries_;
};

// A path inside a drive: its components from the root, as DOS names ("TOOLS", "README.TXT").
using DosPath = std::vector<std::string>;

enum class OpenMode { Read = 0, Write = 1, ReadWrite = 2 };

// What a drive offers the DOS file services. Every path is already resolved to components
// below the drive's root; nothing here can name a place outside it.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual Expected<std::unique_ptr<DirectoryListing>, DosError> List(const DosPath& directory) = 0;
    virtual Expected<std::unique_ptr<OpenFile>, DosError> Open(const DosPath& file, OpenMode mode) = 0;
    // Creates the file, or empties it if it is there.
    virtual Expected<std::unique_ptr<OpenFile>, DosError> Create(const DosPath& file, std::uint8_t attributes) = 0;
    virtual Expected<void, DosError> Remove(const DosPath& file) = 0;
    virtual Expected<void, DosError> SetAttributes(const DosPath& path, std::uint8_t attributes) = 0;
    // The label's entry in the root (its name, and the date and time it was stored with).
    virtual std::optional<DirEntry> VolumeLabel() = 0;
    // The host directory a path names, for programs run on the host (none on an image).
    virtual std::optional<std::string> HostPathOf(const DosPath& directory) = 0;
    // The other way: the DOS path of a host directory inside the drive, or of a file in one
    // (none on an image, or when it lies outside).
    virtual std::optional<DosPath> DosPathOf(const std::string& hostDirectory) {
        (void)hostDirectory;
        return std::nullopt;
    }
};

// An entry of a directory by its DOS name, or the entry of the path itself.
Expected<DirEntry, DosError> FindEntry(FileSystem& fs, const DosPath& path);

}  // namespace ravelton::platform
