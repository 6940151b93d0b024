#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ravelton {

class Program;

// The DOS file services the chooser and the file editor use, with their buffers in the
// program's data segment. A failed call gives the DOS error code.
struct DosResult {
    bool ok = false;
    std::uint32_t value = 0;  // the handle, the count or the position; the error code on failure
};

namespace dos {
void PutText(Program& program, std::uint16_t offset, std::string_view text);  // zero-terminated
std::string GetText(Program& program, std::uint16_t offset, std::size_t limit);
void SetDta(Program& program, std::uint16_t offset);
DosResult FindFirst(Program& program, std::uint16_t patternOffset, std::uint16_t attributes);
DosResult FindNext(Program& program);
DosResult Open(Program& program, std::uint16_t nameOffset, std::uint8_t access);  // 0 read, 2 read/write
DosResult Seek(Program& program, std::uint16_t handle, std::int32_t offset, std::uint8_t whence);
DosResult Read(Program& program, std::uint16_t handle, std::uint16_t bufferOffset, std::uint16_t count);
DosResult Write(Program& program, std::uint16_t handle, std::uint16_t bufferOffset, std::uint16_t count);
DosResult Close(Program& program, std::uint16_t handle);
void SelectDrive(Program& program, int drive);  // 0 = A:
// The default drive's current directory without a leading "\".
std::string CurrentDirectory(Program& program);
}  // namespace dos

}  // namespace ravelton
