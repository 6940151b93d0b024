#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace ravelton::platform {

// What DOS remembers between calls.
struct DosState {
    std::uint8_t defaultDrive = 2;  // 0 = A:
    // Each drive's current directory, without drive or leading "\" ("" is the root).
    std::array<std::string, 26> currentDirectory{};
    std::uint16_t firstMcb = 0;
    std::uint8_t lastDrive = 26;                     // drive letters A..Z may be selected
    std::uint16_t dtaSegment = 0, dtaOffset = 0x80;  // the disk transfer area
    std::uint16_t childReturnCode = 0;               // of the last program run (INT 21h AH=4Dh)
    bool breakChecking = false;                      // BREAK=OFF: Ctrl+Break is checked only on character I/O
    std::uint16_t lastError = 0;                     // of the last call that failed, for AH=59h
    std::string sharedWith;                          // who else holds the bytes of the last write refused as shared
};

}  // namespace ravelton::platform
