#pragma once
#include <cstdint>

#include "platform/devices/clock.h"
#include "platform/devices/keyboard.h"
#include "platform/devices/mouse.h"
#include "platform/devices/printer_port.h"
#include "platform/machine/frontend.h"
#include "platform/machine/machine_config.h"
#include "platform/machine/memory.h"
#include "platform/machine/registers.h"
#include "platform/machine/trace.h"
#include "platform/pc.h"

namespace ravelton::platform {

class BiosMachine;
struct DosState;
class HandleTable;
class DirectorySearches;
class FallbackFiles;
class FileSystem;
struct DiskDrive;

// What the DOS services ask of the machine: its memory and devices, the kernel state, handles,
// searches and drives it holds for the run, and what the machine does itself (its waits, the
// date and time as the program reads them, a key taken, a printer's job delivered, the bell). The
// machine implements it, so DOS stands below it.
class DosMachine {
public:
    virtual ~DosMachine() = default;
    virtual const MachineConfig& Config() const = 0;
    virtual Memory& Mem() = 0;
    virtual Keyboard& Keys() = 0;
    virtual Mouse& MouseDevice() = 0;
    virtual Clock& Time() = 0;
    virtual PrinterPort& Printer(int port) = 0;
    virtual Frontend& Front() = 0;
    // The trace, with any tones still held written first.
    virtual Trace& Log() = 0;
    virtual ProgramImage Image() const = 0;
    // The BIOS, whose teletype output DOS's console output is.
    virtual BiosMachine& Bios() = 0;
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
    virtual void KeyConsumed() = 0;
    virtual bool FinishPrintJob(int port) = 0;
    virtual void Bell() = 0;
};

void DosFunctions(DosMachine& pc, Registers& regs);       // INT 21h
void AbsoluteDiskRead(DosMachine& pc, Registers& regs);   // INT 25h
void AbsoluteDiskWrite(DosMachine& pc, Registers& regs);  // INT 26h
void DosIdle(DosMachine& pc, Registers& regs);            // INT 28h
void Multiplex(DosMachine& pc, Registers& regs);          // INT 2Fh

}  // namespace ravelton::platform
