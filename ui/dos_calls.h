#pragma once
#include <cstdint>
#include <string>

namespace ravelton {

class Program;

// The DOS services the program reaches through the platform layer directly (Program::Service):
// each call starts from a fresh register set and leaves nothing in the RegisterBlock. Names
// and buffers are offsets in the program's data segment. A failed call gives the DOS error code.
struct DosResult {
    bool ok = false;
    std::uint32_t value = 0;  // the handle, the count or the position; the error code on failure
};

namespace dos {
void SetDta(Program& program, std::uint16_t offset);
DosResult FindFirst(Program& program, std::uint16_t patternOffset, std::uint16_t attributes);
DosResult FindNext(Program& program);
DosResult Open(Program& program, std::uint16_t nameOffset, std::uint8_t access);  // 0 read, 1 write, 2 both
DosResult Seek(Program& program, std::uint16_t handle, std::int32_t offset, std::uint8_t whence);
DosResult Read(Program& program, std::uint16_t handle, std::uint16_t bufferOffset, std::uint16_t count);
DosResult Write(Program& program, std::uint16_t handle, std::uint16_t bufferOffset, std::uint16_t count);
DosResult Close(Program& program, std::uint16_t handle);
// A read into a buffer of its own segment (offset 0), for reads larger than the data segment holds.
DosResult ReadFar(Program& program, std::uint16_t handle, std::uint16_t segment, std::uint16_t count);
// Who else holds any of the next `count` bytes of an open file (a damaged volume's shared
// clusters), by DOS path; empty when no one does or the DOS cannot say.
std::string OtherHolderAhead(Program& program, std::uint16_t handle, std::uint16_t count);
// A block of memory from DOS (function 48h), by paragraphs: its segment; and its release.
DosResult Allocate(Program& program, std::uint16_t paragraphs);
DosResult Free(Program& program, std::uint16_t segment);

void SelectDrive(Program& program, int drive);  // the DOS default drive; 0 = A:
// The default drive's current directory as DOS gives it, without the leading "\".
std::string CurrentDirectory(Program& program);
// The letter, ":\" and the default drive's current directory, ending in one "\" (C:\ or
// C:\TOOLS\): the form of the file chooser's currentPath.
std::string CurrentPath(Program& program, char letter);
}  // namespace dos

}  // namespace ravelton
