#pragma once
#include <cstdint>
#include <string>

namespace ravelton::platform {
class Pc;
}

namespace ravelton {

// The DOS services the program reaches through the platform layer directly (Service):
// each call starts from a fresh register set and leaves nothing in the RegisterBlock. Names
// and buffers are offsets in the program's data segment. A failed call gives the DOS error code.
struct DosResult {
    bool ok = false;
    std::uint32_t value = 0;  // the handle, the count or the position; the error code on failure
};

namespace dos {
void SetDta(platform::Pc& pc, std::uint16_t offset);
DosResult FindFirst(platform::Pc& pc, std::uint16_t patternOffset, std::uint16_t attributes);
DosResult FindNext(platform::Pc& pc);
DosResult Open(platform::Pc& pc, std::uint16_t nameOffset, std::uint8_t access);  // 0 read, 1 write, 2 both
DosResult Seek(platform::Pc& pc, std::uint16_t handle, std::int32_t offset, std::uint8_t whence);
DosResult Read(platform::Pc& pc, std::uint16_t handle, std::uint16_t bufferOffset, std::uint16_t count);
DosResult Write(platform::Pc& pc, std::uint16_t handle, std::uint16_t bufferOffset, std::uint16_t count);
DosResult Close(platform::Pc& pc, std::uint16_t handle);
// A read into a buffer of its own segment (offset 0), for reads larger than the data segment holds.
DosResult ReadFar(platform::Pc& pc, std::uint16_t handle, std::uint16_t segment, std::uint16_t count);
// Who else holds any of the next `count` bytes of an open file (a damaged volume's shared
// clusters), by DOS path; empty when no one does or the DOS cannot say.
std::string OtherHolderAhead(platform::Pc& pc, std::uint16_t handle, std::uint16_t count);
// Who else holds the bytes of the write DOS refused last as shared (INT 21h AH=59h, ES:DI).
std::string SharedWith(platform::Pc& pc);
// A block of memory from DOS (function 48h), by paragraphs: its segment; and its release.
DosResult Allocate(platform::Pc& pc, std::uint16_t paragraphs);
DosResult Free(platform::Pc& pc, std::uint16_t segment);

void SelectDrive(platform::Pc& pc, int drive);  // the DOS default drive; 0 = A:
// The default drive's current directory as DOS gives it, without the leading "\".
std::string CurrentDirectory(platform::Pc& pc);
// The letter, ":\" and the default drive's current directory, ending in one "\" (C:\ or
// C:\TOOLS\): the form of the file chooser's currentPath.
std::string CurrentPath(platform::Pc& pc, char letter);
}  // namespace dos

}  // namespace ravelton
