#include "platform/dos/handle_functions.h"

#include <vector>

#include "platform/bios/bios_services.h"
#include "platform/dos/device_files.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/fallback_files.h"
#include "platform/dos/file_functions.h"
#include "platform/dos/handle_table.h"

namespace ravelton::platform {
namespace {

constexpr std::size_t kMaxPath = 128;

void Fail(Registers& regs, DosError error) { regs.FailWith(static_cast<std::uint16_t>(error)); }

Expected<std::unique_ptr<OpenFile>, DosError> OpenOnDrive(DosMachine& pc, const Registers& regs, bool create) {
    FilePath p = TRY(PathOfDsDx(pc, regs));
    return create ? p.fs->Create(p.path.components, regs.cl())
                  : p.fs->Open(p.path.components, static_cast<OpenMode>(regs.al() & 0x07));
}

void Open(DosMachine& pc, Registers& regs, bool create) {
    std::string name = pc.Mem().ReadAsciiz(FarPointer{regs.ds, regs.dx}.Linear(), kMaxPath);
    if (!create && (regs.al() & 0x07) > 2) return Fail(regs, DosError::InvalidAccessCode);
    // Device names win over files of the same name, wherever the path points.
    std::unique_ptr<OpenFile> file = OpenDevice(pc, name);
    if (!file) {
        auto opened = OpenOnDrive(pc, regs, create);
        const auto mode = static_cast<OpenMode>(regs.al() & 0x07);
        if (!opened && !create && mode == OpenMode::Read && NotInCurrentDirectory(opened.error()))
            if (const FallbackFiles::File* fallback = pc.Fallbacks().For(name))
                if (auto other = fallback->home->Open({fallback->dosName}, mode); other.has_value()) opened = std::move(other);
        if (!opened) return Fail(regs, opened.error());
        file = std::move(*opened);
    }
    auto added = pc.Handles().Add(std::move(file));
    if (!added) return Fail(regs, added.error());
    regs.ax = *added;
    regs.Succeed();
}

// Handles 1 and 2 are the console: what is written appears on the screen.
bool IsConsoleOutput(std::uint16_t handle) { return handle == 1 || handle == 2; }

}  // namespace

void CreateHandle(DosMachine& pc, Registers& regs) { Open(pc, regs, true); }
void OpenHandle(DosMachine& pc, Registers& regs) { Open(pc, regs, false); }

void CloseHandle(DosMachine& pc, Registers& regs) {
    if (regs.bx < HandleTable::kFirstFree) return regs.Succeed();
    if (auto closed = pc.Handles().Close(regs.bx); !closed) return Fail(regs, closed.error());
    regs.Succeed();
}

void ReadHandle(DosMachine& pc, Registers& regs) {
    OpenFile* file = pc.Handles().Find(regs.bx);
    if (!file) {
        if (regs.bx < HandleTable::kFirstFree) return regs.ax = 0, regs.Succeed();
        return Fail(regs, DosError::InvalidHandle);
    }
    std::uint32_t at = FarPointer{regs.ds, regs.dx}.Linear();
    // Straight into the program's buffer where it lies in one piece, as a big read wants.
    std::span<std::uint8_t> direct = pc.Mem().Run(at, regs.cx);
    std::vector<std::uint8_t> buffer(direct.empty() ? regs.cx : 0);
    auto result = file->Read(direct.empty() ? std::span<std::uint8_t>(buffer) : direct);
    if (!result) return Fail(regs, result.error());
    std::uint16_t count = *result;
    if (direct.empty())
        for (std::uint16_t i = 0; i < count; ++i) pc.Mem().Write8(at + i, buffer[i]);
    regs.ax = count;
    regs.Succeed();
}

void WriteHandle(DosMachine& pc, Registers& regs) {
    std::uint32_t at = FarPointer{regs.ds, regs.dx}.Linear();
    std::vector<std::uint8_t> bytes(regs.cx);
    for (std::uint16_t i = 0; i < regs.cx; ++i) bytes[i] = pc.Mem().Read8(at + i);
    if (IsConsoleOutput(regs.bx)) {
        for (std::uint8_t b : bytes) {
            Registers video;
            video.setAh(0x0E);
            video.setAl(b);
            video.setBl(0x07);
            VideoBios(pc, video);
        }
        regs.ax = regs.cx;
        return regs.Succeed();
    }
    OpenFile* file = pc.Handles().Find(regs.bx);
    if (!file) return Fail(regs, DosError::InvalidHandle);
    auto result = file->Write(bytes);
    if (!result) {
        if (result.error() == DosError::SharingViolation) pc.Dos().sharedWith = file->SharedWith();
        return Fail(regs, result.error());
    }
    regs.ax = *result;
    regs.Succeed();
}

void SeekHandle(DosMachine& pc, Registers& regs) {
    OpenFile* file = pc.Handles().Find(regs.bx);
    if (!file) return Fail(regs, DosError::InvalidHandle);
    if (regs.al() > 2) return Fail(regs, DosError::InvalidFunction);
    auto offset = static_cast<std::int32_t>((std::uint32_t{regs.cx} << 16) | regs.dx);
    auto result = file->Seek(offset, regs.al());
    if (!result) return Fail(regs, result.error());
    std::uint32_t position = *result;
    regs.ax = static_cast<std::uint16_t>(position & 0xFFFF);
    regs.dx = static_cast<std::uint16_t>(position >> 16);
    regs.Succeed();
}

}  // namespace ravelton::platform
