#pragma once
#include <cstdint>

#include "platform/bios/bios_services.h"
#include "platform/devices/clock.h"
#include "platform/devices/mouse.h"
#include "platform/machine/frontend.h"
#include "platform/pc.h"

namespace ravelton::platform {

struct DosState;
class HandleTable;
class DirectorySearches;
class FallbackFiles;
class FileSystem;
struct DiskDrive;

// What the DOS services ask of the machine beyond what the BIOS does (DOS stands on the BIOS: its
// console output is the BIOS's teletype, its printer and keyboard the BIOS's): the kernel state,
// handles, searches and drives it holds for the run, and what the machine does itself (its waits,
// the date and time as the program reads them). The machine implements it, so DOS stands below it.
class DosMachine : public BiosMachine {
public:
    virtual Mouse& MouseDevice() = 0;
    virtual Clock& Time() = 0;
    virtual Frontend& Front() = 0;
    virtual ProgramImage Image() const = 0;
    virtual DosState& Dos() = 0;
    virtual HandleTable& Handles() = 0;
    virtual DirectorySearches& Searches() = 0;
    virtual const FallbackFiles& Fallbacks() const = 0;
    // The file system of a drive (0 = A:), or nullptr when it has none.
    virtual FileSystem* Files(int drive) = 0;
    // The sectors behind a drive, or nullptr for a host directory or no drive.
    virtual DiskDrive* Disk(int drive) = 0;
    virtual DateTime ReadDate() = 0;
    virtual DateTime ReadTime() = 0;
    virtual void IdleWaitPoint() = 0;
    virtual void ShellWaitPoint(int wakeFd) = 0;
    virtual bool QuitRequested() const = 0;
};

void DosFunctions(DosMachine& pc, Registers& regs);       // INT 21h
void AbsoluteDiskRead(DosMachine& pc, Registers& regs);   // INT 25h
void AbsoluteDiskWrite(DosMachine& pc, Registers& regs);  // INT 26h
void DosIdle(DosMachine& pc, Registers& regs);            // INT 28h
void Multiplex(DosMachine& pc, Registers& regs);          // INT 2Fh

}  // namespace ravelton::platform
