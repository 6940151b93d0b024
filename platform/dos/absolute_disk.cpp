// INT 25h and INT 26h: whole logical sectors of a drive, read into or written from a buffer in
// the program's memory.
#include <algorithm>
#include <vector>

#include "platform/dos/dos_services.h"
#include "platform/storage/disk_drive.h"

namespace ravelton::platform {
namespace {

// The program's buffer holds 512 bytes of each sector, whatever the volume's sector size:
// a larger sector is seen through its first 512 bytes, and a write of one replaces only those
// (the rest of the host sector is read and written back unchanged).
constexpr std::uint32_t kBufferBytesPerSector = 512;
// At most this much is read from the host at once, however many sectors are asked for.
constexpr std::size_t kScratchBytes = 64 * 1024;
// CX = FFFFh: DS:BX points at the request packet instead of the buffer.
constexpr std::uint16_t kLargeForm = 0xFFFF;

struct SectorRequest {
    std::uint64_t first = 0;
    std::uint32_t count = 0;
    FarPointer buffer;
};

SectorRequest ReadRequest(const Memory& mem, const Registers& regs) {
    if (regs.cx != kLargeForm) return {regs.dx, regs.cx, {regs.ds, regs.bx}};
    std::uint32_t at = FarPointer{regs.ds, regs.bx}.Linear();
    return {mem.Read32(at), mem.Read16(at + 4), {mem.Read16(at + 8), mem.Read16(at + 6)}};
}

// Byte k of the transfer: offsets wrap inside the buffer's segment, as a string move does.
std::uint32_t BufferByte(FarPointer buffer, std::uint64_t k) {
    return FarPointer{buffer.segment, static_cast<std::uint16_t>((buffer.offset + k) & 0xFFFF)}.Linear();
}

Expected<void, DiskError> Run(DosMachine& pc, Registers& regs, Transfer direction) {
    DiskDrive* disk = pc.Disk(regs.al());
    if (!disk) return Fail(disk_error::kUnknownUnit);
    BlockDevice& device = *disk->device;
    TRY(device.Ready());
    if (regs.cx != kLargeForm && device.SectorCount() > 0xFFFF) return Fail(disk_error::kUseLargeForm);
    SectorRequest request = ReadRequest(pc.Mem(), regs);
    if (direction == Transfer::Write && device.ReadOnly()) return Fail(disk_error::kWriteProtected);
    if (request.first > device.SectorCount() || request.count > device.SectorCount() - request.first)
        return Fail(disk_error::kSectorNotFound);

    const std::uint32_t size = device.SectorSize();
    const std::uint32_t shown = std::min(size, kBufferBytesPerSector);
    // A read of 512-byte sectors into a buffer that does not wrap in its segment goes straight
    // into the program's memory, in one read of the device.
    const std::uint64_t bytes = std::uint64_t{request.count} * kBufferBytesPerSector;
    if (direction == Transfer::Read && size == kBufferBytesPerSector && bytes > 0 && request.buffer.offset + bytes <= 0x10000) {
        std::span<std::uint8_t> direct = pc.Mem().Run(request.buffer.Linear(), static_cast<std::size_t>(bytes));
        if (!direct.empty()) return device.Read(SectorNumber{request.first}, direct);
    }
    const std::uint32_t perChunk = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(kScratchBytes / size));
    std::vector<std::uint8_t> scratch(std::size_t{std::min(perChunk, std::max<std::uint32_t>(request.count, 1))} * size);
    Memory& mem = pc.Mem();
    for (std::uint32_t done = 0; done < request.count;) {
        std::uint32_t n = std::min(perChunk, request.count - done);
        std::span<std::uint8_t> chunk = std::span(scratch).first(std::size_t{n} * size);
        SectorNumber at{request.first + done};
        if (direction == Transfer::Read || size > kBufferBytesPerSector) TRY(device.Read(at, chunk));
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint64_t base = std::uint64_t{done + i} * kBufferBytesPerSector;
            std::uint8_t* sector = chunk.data() + std::size_t{i} * size;
            for (std::uint32_t j = 0; j < shown; ++j) {
                std::uint32_t linear = BufferByte(request.buffer, base + j);
                if (direction == Transfer::Read) mem.Write8(linear, sector[j]);
                else sector[j] = mem.Read8(linear);
            }
        }
        if (direction == Transfer::Write) TRY(device.Write(at, chunk));
        done += n;
    }
    return {};
}

void Serve(DosMachine& pc, Registers& regs, Transfer direction) {
    std::uint16_t callerFlags = regs.flags;
    if (auto done = Run(pc, regs, direction); !done) {
        regs.setAh(done.error().biosStatus);
        regs.setAl(done.error().dosCode);
        regs.setCarry(true);
    } else {
        regs.Succeed();
    }
    // These two return with RETF, leaving the caller's flags on its stack.
    regs.sp = static_cast<std::uint16_t>(regs.sp - 2);
    pc.Mem().Write16(FarPointer{regs.ss, regs.sp}.Linear(), callerFlags);
}

}  // namespace

void AbsoluteDiskRead(DosMachine& pc, Registers& regs) { Serve(pc, regs, Transfer::Read); }
void AbsoluteDiskWrite(DosMachine& pc, Registers& regs) { Serve(pc, regs, Transfer::Write); }

}  // namespace ravelton::platform
