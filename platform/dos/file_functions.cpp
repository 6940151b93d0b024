#include "platform/dos/file_functions.h"

#include <string>

#include "platform/dos/directory_search.h"
#include "platform/dos/dos_services.h"
#include "platform/dos/fallback_files.h"
#include "platform/dos/handle_table.h"

namespace ravelton::platform {
namespace {

constexpr std::size_t kMaxPath = 128;

void Fail(Registers& regs, DosError error) { regs.FailWith(static_cast<std::uint16_t>(error)); }

std::uint32_t Dta(DosMachine& pc) { return FarPointer{pc.Dos().dtaSegment, pc.Dos().dtaOffset}.Linear(); }

// The find layout in the DTA: 21 reserved bytes (here: the search number and position), then
// attribute, time, date, size and the name.
void WriteFound(DosMachine& pc, const DirEntry& entry, std::uint16_t search, std::uint16_t position) {
    Memory& mem = pc.Mem();
    std::uint32_t dta = Dta(pc);
    mem.Fill(dta, 21, 0);
    mem.Write16(dta + 0x0D, position);
    mem.Write16(dta + 0x0F, search);
    mem.Write8(dta + 0x15, entry.attributes);
    mem.Write16(dta + 0x16, entry.time);
    mem.Write16(dta + 0x18, entry.date);
    mem.Write32(dta + 0x1A, entry.size);
    mem.Fill(dta + 0x1E, 13, 0);
    mem.WriteBytes(dta + 0x1E, entry.name.substr(0, 12));
}

// Continues a search from a position; false when nothing more matches.
bool Continue(DosMachine& pc, std::uint16_t id, std::size_t position) {
    DirectorySearches::Search* search = pc.Searches().Find(id);
    if (!search) return false;
    for (std::size_t i = position; i < search->Count(); ++i) {
        const DirEntry& entry = search->Brief(i);
        if (AttributesMatch(search->attributes, entry.attributes) && MatchesFcb(search->pattern, entry.name)) {
            WriteFound(pc, search->Full(i), id, static_cast<std::uint16_t>(i + 1));
            return true;
        }
    }
    return false;
}

std::string JoinDirectory(const DosPath& components) {
    std::string text;
    for (const auto& c : components) text += (text.empty() ? "" : "\\") + c;
    return text;
}

}  // namespace

std::string DsDxText(DosMachine& pc, const Registers& regs) {
    return pc.Mem().ReadAsciiz(FarPointer{regs.ds, regs.dx}.Linear(), kMaxPath);
}

Expected<FilePath, DosError> PathOfDsDx(DosMachine& pc, const Registers& regs, bool wildcards) {
    std::string text = DsDxText(pc, regs);
    auto resolved = TRY(ResolveDosPath(pc.Dos(), text, wildcards));
    FilePath path{pc.Files(resolved.drive), std::move(resolved)};
    if (!path.fs) {
        bool exists = pc.Config().drives[static_cast<std::size_t>(path.path.drive)].kind != DriveConfig::Kind::None;
        return Fail(exists ? DosError::NotReady : DosError::PathNotFound);
    }
    return path;
}

void SetDta(DosMachine& pc, Registers& regs) {
    pc.Dos().dtaSegment = regs.ds;
    pc.Dos().dtaOffset = regs.dx;
}

void GetDta(DosMachine& pc, Registers& regs) {
    regs.es = pc.Dos().dtaSegment;
    regs.bx = pc.Dos().dtaOffset;
}

void ChangeDirectory(DosMachine& pc, Registers& regs) {
    auto path = PathOfDsDx(pc, regs);
    if (!path) return Fail(regs, path.error() == DosError::NotReady ? path.error() : DosError::PathNotFound);
    FilePath& p = *path;
    auto entry = FindEntry(*p.fs, p.path.components);
    if (!entry.has_value() || !(entry->attributes & attribute::kDirectory)) return Fail(regs, DosError::PathNotFound);
    pc.Dos().currentDirectory[static_cast<std::size_t>(p.path.drive)] = JoinDirectory(p.path.components);
    regs.Succeed();
}

void DeleteFile(DosMachine& pc, Registers& regs) {
    auto path = PathOfDsDx(pc, regs);
    if (!path) return Fail(regs, path.error());
    FilePath& p = *path;
    if (auto removed = p.fs->Remove(p.path.components); !removed) return Fail(regs, removed.error());
    regs.Succeed();
}

void FileAttributes(DosMachine& pc, Registers& regs) {
    if (regs.al() > 1) return Fail(regs, DosError::InvalidFunction);
    auto path = PathOfDsDx(pc, regs);
    if (!path) return Fail(regs, path.error());
    FilePath& p = *path;
    if (regs.al() == 0) {
        auto entry = FindEntry(*p.fs, p.path.components);
        if (!entry) return Fail(regs, entry.error());
        regs.cx = entry->attributes;
        return regs.Succeed();
    }
    if (auto set = p.fs->SetAttributes(p.path.components, regs.cl()); !set) return Fail(regs, set.error());
    regs.Succeed();
}

namespace {

// The search of find-first in the drive's directory; the error when it cannot start.
Expected<void, DosError> FindOnDrive(DosMachine& pc, Registers& regs) {
    FilePath p = TRY(PathOfDsDx(pc, regs, true));
    DosPath directory = p.path.components;
    std::string pattern = "*.*";
    if (!directory.empty()) {
        pattern = directory.back();
        directory.pop_back();
    }
    auto listing = TRY(p.fs->List(directory));
    DirectorySearches::Search search;
    search.attributes = regs.cl();
    search.pattern = FcbName(pattern);
    if ((regs.cl() & attribute::kVolume) && directory.empty()) search.label = p.fs->VolumeLabel();
    search.listing = std::move(listing);
    std::uint16_t id = pc.Searches().Start(std::move(search));
    if (!Continue(pc, id, 0)) return Fail(DosError::NoMoreFiles);
    return {};
}

// A bare name the current directory does not have, found among the fallback files.
bool FindFallback(DosMachine& pc, Registers& regs) {
    const FallbackFiles::File* fallback = pc.Fallbacks().For(DsDxText(pc, regs));
    if (!fallback) return false;
    auto entry = FindEntry(*fallback->home, {fallback->dosName});
    if (!entry.has_value()) return false;
    DirectorySearches::Search search;
    search.attributes = regs.cl();
    search.pattern = FcbName(fallback->dosName);
    DirEntry found = *entry;
    found.attributes |= attribute::kReadOnly;  // it is opened for reading only
    search.listing = std::make_unique<WholeListing>(std::vector<DirEntry>{found});
    return Continue(pc, pc.Searches().Start(std::move(search)), 0);
}

}  // namespace

void FindFirst(DosMachine& pc, Registers& regs) {
    auto found = FindOnDrive(pc, regs);
    if (!found && !(NotInCurrentDirectory(found.error()) && FindFallback(pc, regs))) return Fail(regs, found.error());
    regs.Succeed();
}

void FindNext(DosMachine& pc, Registers& regs) {
    std::uint32_t dta = Dta(pc);
    std::uint16_t position = pc.Mem().Read16(dta + 0x0D);
    std::uint16_t id = pc.Mem().Read16(dta + 0x0F);
    if (!Continue(pc, id, position)) return Fail(regs, DosError::NoMoreFiles);
    regs.Succeed();
}

void FileDateTime(DosMachine& pc, Registers& regs) {
    OpenFile* file = pc.Handles().Find(regs.bx);
    if (!file) return Fail(regs, DosError::InvalidHandle);
    if (regs.al() == 0) {
        auto stamp = file->GetStamp();
        if (!stamp) return Fail(regs, stamp.error());
        regs.cx = stamp->time;
        regs.dx = stamp->date;
        return regs.Succeed();
    }
    if (regs.al() != 1) return Fail(regs, DosError::InvalidFunction);
    if (auto set = file->SetStamp({regs.dx, regs.cx}); !set) return Fail(regs, set.error());
    regs.Succeed();
}

void CreateTempFile(DosMachine& pc, Registers& regs) {
    std::uint32_t at = FarPointer{regs.ds, regs.dx}.Linear();
    std::string directory = pc.Mem().ReadAsciiz(at, kMaxPath - 13);
    for (std::uint32_t n = 0; n < 1000; ++n) {
        std::string name = "RVL" + std::to_string(pc.Time().TicksSinceMidnight() % 100000 + n);
        std::string full =
            directory + ((directory.empty() || directory.back() == '\\' || directory.back() == ':') ? "" : "\\") + name;
        auto resolved = ResolveDosPath(pc.Dos(), full);
        if (!resolved) return Fail(regs, resolved.error());
        FileSystem* fs = pc.Files(resolved->drive);
        if (!fs) return Fail(regs, DosError::PathNotFound);
        const DosPath& components = resolved->components;
        if (FindEntry(*fs, components)) continue;
        auto created = fs->Create(components, regs.cl());
        if (!created) return Fail(regs, created.error());
        auto added = pc.Handles().Add(std::move(*created));
        if (!added) return Fail(regs, added.error());
        pc.Mem().WriteBytes(at + static_cast<std::uint32_t>(directory.size()), full.substr(directory.size()) + '\0');
        regs.ax = *added;
        return regs.Succeed();
    }
    Fail(regs, DosError::AccessDenied);
}

}  // namespace ravelton::platform
