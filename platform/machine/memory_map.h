#pragma once
#include <cstdint>
#include <string>

#include "platform/machine/layout.h"
#include "platform/machine/machine_config.h"
#include "platform/machine/memory.h"
#include "platform/pc.h"

namespace ravelton::platform {
// Vectors and their stubs, the BIOS data area and the ROM signatures.
void BuildMachineMemory(Memory& memory, const MachineConfig& config);
// The chain of memory control blocks with the program's environment and PSP in it.
ProgramImage BuildDosArena(Memory& memory, std::uint16_t& firstMcb);
// What followed the program's name on its command line, at PSP:80h as DOS keeps it: its length,
// the text after one blank (at most 126 bytes) and a carriage return.
void WriteCommandTail(Memory& memory, std::uint16_t pspSegment, const std::string& text);
}  // namespace ravelton::platform
