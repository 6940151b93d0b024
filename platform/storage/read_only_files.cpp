#include "platform/storage/read_only_files.h"

namespace ravelton::platform {
namespace {

// A file opened for reading: a new date would still reach the host file, so it is refused too.
class ReadingFile final : public OpenFile {
public:
    explicit ReadingFile(std::unique_ptr<OpenFile> file) : file_(std::move(file)) {}
    Expected<std::uint16_t, DosError> Read(std::span<std::uint8_t> into) override { return file_->Read(into); }
    Expected<std::uint16_t, DosError> Write(std::span<const std::uint8_t>) override { return Fail(DosError::WriteProtected); }
    Expected<std::uint32_t, DosError> Seek(std::int32_t offset, int whence) override { return file_->Seek(offset, whence); }
    Expected<void, DosError> Close() override { return file_->Close(); }
    bool IsDevice() const override { return false; }
    Expected<Stamp, DosError> GetStamp() override { return file_->GetStamp(); }
    Expected<void, DosError> SetStamp(Stamp) override { return Fail(DosError::WriteProtected); }

private:
    std::unique_ptr<OpenFile> file_;
};

class ReadOnly final : public FileSystem {
public:
    explicit ReadOnly(std::unique_ptr<FileSystem> files) : files_(std::move(files)) {}
    Expected<std::unique_ptr<DirectoryListing>, DosError> List(const DosPath& directory) override {
        return files_->List(directory);
    }
    Expected<std::unique_ptr<OpenFile>, DosError> Open(const DosPath& file, OpenMode mode) override {
        if (mode == OpenMode::Read) {
            return std::make_unique<ReadingFile>(TRY(files_->Open(file, OpenMode::Read)));
        }
        // As on any drive, a read-only file is refused for writing before the disk is asked.
        auto entry = FindEntry(*files_, file);
        if (entry && (entry->attributes & attribute::kReadOnly)) return Fail(DosError::AccessDenied);
        // What the file itself answers (not found, a directory) comes first; then the drive, which
        // knows it takes no writes, refuses the open, so a program learns it before it asks its
        // user about a write.
        auto opened = TRY(files_->Open(file, OpenMode::Read));
        static_cast<void>(opened->Close());
        return Fail(DosError::WriteProtected);
    }
    Expected<std::unique_ptr<OpenFile>, DosError> Create(const DosPath&, std::uint8_t) override {
        return Fail(DosError::WriteProtected);
    }
    Expected<void, DosError> Remove(const DosPath&) override { return Fail(DosError::WriteProtected); }
    Expected<void, DosError> SetAttributes(const DosPath&, std::uint8_t) override { return Fail(DosError::WriteProtected); }
    std::optional<DirEntry> VolumeLabel() override { return files_->VolumeLabel(); }
    std::optional<std::string> HostPathOf(const DosPath& directory) override { return files_->HostPathOf(directory); }
    std::optional<DosPath> DosPathOf(const std::string& hostDirectory) override { return files_->DosPathOf(hostDirectory); }

private:
    std::unique_ptr<FileSystem> files_;
};

}  // namespace

std::unique_ptr<FileSystem> ReadOnlyFiles(std::unique_ptr<FileSystem> files) {
    return std::make_unique<ReadOnly>(std::move(files));
}

}  // namespace ravelton::platform
