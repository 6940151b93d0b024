#include "platform/machine/memory_map.h"

#include <string>

#include "platform/dos/memory_arena.h"
#include "platform/machine/bda_values.h"
#include "platform/machine/bios_data_area.h"
#include "platform/machine/machine.h"

namespace ravelton::platform {
namespace {

constexpr std::uint8_t kIret = 0xCF;

void SetVector(Memory& mem, int number, std::uint16_t segment, std::uint16_t offset) {
    mem.Write16(static_cast<std::uint32_t>(number * 4), offset);
    mem.Write16(static_cast<std::uint32_t>(number * 4 + 2), segment);
}

void WriteStub(Memory& mem, std::uint16_t segment, std::uint16_t offset) {
    mem.Write8(FarPointer{segment, offset}.Linear(), kIret);
}

void BuildVectors(Memory& mem, const MachineConfig& config) {
    for (int n = 0; n < 256; ++n) {
        bool dos = n >= 0x20 && n <= 0x2F;
        std::uint16_t segment = dos ? layout::kDosSegment : layout::kBiosSegment;
        auto offset = static_cast<std::uint16_t>((dos ? 0x0100 : layout::kBiosStubs) + n * 4);
        WriteStub(mem, segment, offset);
        SetVector(mem, n, segment, offset);
    }
    if (config.mouseButtons > 0) {
        mem.WriteBytes(FarPointer{layout::kMouseDriverSegment, 0x000A}.Linear(), std::string("MOUSE$  ", 8));
        WriteStub(mem, layout::kMouseDriverSegment, 0x0040);
        SetVector(mem, 0x33, layout::kMouseDriverSegment, 0x0040);
    }
    if (config.emsKilobytes > 0) {
        // A character device header; the name is how programs tell that the manager is there.
        std::uint32_t header = FarPointer{layout::kEmmDriverSegment, 0}.Linear();
        mem.Write32(header, 0xFFFFFFFF);
        mem.Write16(header + 4, 0xC000);
        mem.WriteBytes(header + 0x0A, "EMMXXXX0");
        WriteStub(mem, layout::kEmmDriverSegment, 0x0040);
        SetVector(mem, 0x67, layout::kEmmDriverSegment, 0x0040);
    }
    if (config.xmsKilobytes > 0) {
        // The driver's device header, and its entry point as XMS drivers begin it (a short jump
        // over three NOPs, so that a later driver can hook it), ending in a far return.
        std::uint32_t header = FarPointer{layout::kXmsDriverSegment, 0}.Linear();
        mem.Write32(header, 0xFFFFFFFF);
        mem.Write16(header + 4, 0xA000);
        mem.WriteBytes(header + 0x0A, "XMSXXXX0");
        mem.WriteBytes(FarPointer{layout::kXmsDriverSegment, layout::kXmsEntryOffset}.Linear(), "\xEB\x03\x90\x90\x90\xCB");
    }
}

void BuildBiosDataArea(Memory& mem, const MachineConfig& config) {
    constexpr std::uint16_t kComBases[] = {0x03F8, 0x02F8, 0x03E8, 0x02E8};
    for (int i = 0; i < config.serialPorts && i < 4; ++i) mem.Write16(0x400 + 2 * static_cast<std::uint32_t>(i), kComBases[i]);
    // Parallel ports that exist get their base addresses, in order, as the BIOS found them.
    constexpr std::uint16_t kLptBases[] = {0x0378, 0x0278, 0x03BC};
    std::uint32_t slot = 0x408;
    for (std::size_t i = 0; i < 3; ++i)
        if (config.printers[i].kind != PrinterConfig::Kind::Absent) mem.Write16(slot, kLptBases[i]), slot += 2;
    mem.Write16(bda::kEquipment, EquipmentWord(config));
    mem.Write16(bda::kMemoryKilobytes, 640);
    mem.Write8(bda::kVideoMode, 0x03);
    mem.Write16(bda::kColumns, 80);
    mem.Write16(bda::kPageSize, 4096);
    mem.Write16(bda::kCrtcPort, 0x03D4);
    mem.Write8(bda::kRows, 24);
    mem.Write8(bda::kCharHeight, 16);
    mem.Write8(bda::kEgaMisc, 0x60);
    mem.Write8(bda::kVgaFlags, 0x11);
}

void BuildRoms(Memory& mem, const MachineConfig& config) {
    if (config.video != VideoAdapter::Cga) {
        std::uint32_t rom = 0xC0000;
        mem.Write8(rom, 0x55);
        mem.Write8(rom + 1, 0xAA);
        mem.Write8(rom + 2, 0x40);  // 32 KB
        mem.WriteBytes(rom + 0x1E, config.video == VideoAdapter::Vga ? "VGA BIOS" : "EGA BIOS");
    }
    std::uint32_t top = 0xFFFF0;
    mem.Write8(top, 0xEA);  // the reset jump
    mem.Write16(top + 1, 0xE05B);
    mem.Write16(top + 3, 0xF000);
    mem.WriteBytes(top + 5, "07/08/95");
    mem.Write8(top + 0x0E, 0xFC);  // model: AT class
}

}  // namespace

ProgramImage BuildDosArena(Memory& mem, std::uint16_t& firstMcb) {
    firstMcb = layout::kFirstMcb;
    const std::uint16_t systemBlock = 0x00FF;
    std::uint16_t envMcb = layout::kFirstMcb + 1 + systemBlock;
    std::uint16_t env = envMcb + 1;
    std::uint16_t programMcb = env + layout::kEnvironmentParagraphs;
    std::uint16_t psp = programMcb + 1;
    std::uint16_t freeMcb = psp + layout::kProgramParagraphs;
    MemoryArena::WriteMcb(mem, layout::kFirstMcb, false, 0x0008, systemBlock, "SC");
    MemoryArena::WriteMcb(mem, envMcb, false, psp, layout::kEnvironmentParagraphs);
    MemoryArena::WriteMcb(mem, programMcb, false, psp, layout::kProgramParagraphs, "RAVELTON");
    MemoryArena::WriteMcb(mem, freeMcb, true, 0, static_cast<std::uint16_t>(0x9FFF - freeMcb));

    std::string environment = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\DOS;C:\\" + '\0' + '\0' + '\x01' + '\0' +
                              "C:\\RAVELTON.EXE" + '\0';
    mem.WriteBytes(std::uint32_t{env} << 4, environment);

    std::uint32_t p = std::uint32_t{psp} << 4;
    mem.Write16(p, 0x20CD);  // INT 20h
    mem.Write16(p + 2, 0xA000);
    mem.Write16(p + 0x16, layout::kFirstMcb + 1);  // parent: the command interpreter
    for (std::uint32_t i = 0; i < 20; ++i) mem.Write8(p + 0x18 + i, i < 5 ? "\x01\x01\x01\x00\x02"[i] : 0xFF);
    mem.Write16(p + 0x2C, env);
    mem.Write16(p + 0x32, 20);
    mem.Write16(p + 0x34, 0x18);
    mem.Write16(p + 0x36, psp);
    mem.Write8(p + 0x50, 0xCD);
    mem.Write8(p + 0x51, 0x21);
    mem.Write8(p + 0x52, 0xCB);
    mem.Write8(p + 0x80, 0);
    mem.Write8(p + 0x81, 0x0D);
    return {psp, static_cast<std::uint16_t>(psp + layout::kDataOffsetInProgram), 0xFFFE};
}

void WriteCommandTail(Memory& mem, std::uint16_t pspSegment, const std::string& text) {
    const std::string tail = text.empty() ? "" : (" " + text).substr(0, 126);
    const std::uint32_t p = std::uint32_t{pspSegment} << 4;
    mem.Write8(p + 0x80, static_cast<std::uint8_t>(tail.size()));
    mem.WriteBytes(p + 0x81, tail + "\r");
}

void BuildMachineMemory(Memory& mem, const MachineConfig& config) {
    BuildVectors(mem, config);
    BuildBiosDataArea(mem, config);
    BuildRoms(mem, config);
}

}  // namespace ravelton::platform
