#pragma once
#include <string>

#include "platform/dos/dos_path.h"
#include "platform/machine/registers.h"

namespace ravelton::platform {

class DosMachine;

// INT 21h functions on names: DTA, directory search, current directory, attributes, dates,
// deleting and temporary files.
void SetDta(DosMachine& pc, Registers& regs);           // 1Ah
void GetDta(DosMachine& pc, Registers& regs);           // 2Fh
void ChangeDirectory(DosMachine& pc, Registers& regs);  // 3Bh
void DeleteFile(DosMachine& pc, Registers& regs);       // 41h
void FileAttributes(DosMachine& pc, Registers& regs);   // 43h
void FindFirst(DosMachine& pc, Registers& regs);        // 4Eh
void FindNext(DosMachine& pc, Registers& regs);         // 4Fh
void FileDateTime(DosMachine& pc, Registers& regs);     // 57h
void CreateTempFile(DosMachine& pc, Registers& regs);   // 5Ah

// A path of DS:DX resolved to its drive's file system.
struct FilePath {
    FileSystem* fs = nullptr;
    ResolvedPath path;
};
// The ASCIIZ name at DS:DX, as far as DOS reads one.
std::string DsDxText(DosMachine& pc, const Registers& regs);
Expected<FilePath, DosError> PathOfDsDx(DosMachine& pc, const Registers& regs, bool wildcards = false);

}  // namespace ravelton::platform
