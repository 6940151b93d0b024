#pragma once
#include "hexedit/edit_buffer.h"

namespace ravelton {

class Program;

// One 512-byte logical sector of CurrentDrive at CurrentSector, to or from the editors' page,
// through INT 25h/26h. The outcome is left in the register block: carry set = failure, AH the
// BIOS status, AL the DOS code.
void ReadSector(Program& program);
// The same sector into a page of the caller's, leaving the editors' page as it is.
void ReadSectorInto(Program& program, Page& into);
void WriteSector(Program& program);
// `count` sectors of CurrentDrive from `first` into the buffer at segment:0, in one call: the
// long reads of Find.
void ReadSectorRun(Program& program, std::int32_t first, std::uint16_t count, std::uint16_t segment);
// An INT 26h of no sectors at CurrentSector: carry set when the drive would refuse a write.
void ProbeSectorWrite(Program& program);

}  // namespace ravelton
