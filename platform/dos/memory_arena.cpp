#include "platform/dos/memory_arena.h"

#include <cstring>

namespace ravelton::platform {
namespace {
constexpr int kMaxBlocks = 4096;  // a chain longer than this has been overwritten into a loop
constexpr std::uint32_t kTopOfConventional = 0xA000;
}  // namespace

void MemoryArena::WriteMcb(Memory& memory, std::uint16_t mcb, bool last, std::uint16_t owner, std::uint16_t size,
                           const char* name) {
    std::uint32_t at = std::uint32_t{mcb} << 4;
    memory.Write8(at, last ? 'Z' : 'M');
    memory.Write16(at + 1, owner);
    memory.Write16(at + 3, size);
    if (name) {
        for (std::uint32_t i = 0; i < 8; ++i)
            memory.Write8(at + 8 + i, i < std::strlen(name) ? static_cast<std::uint8_t>(name[i]) : 0);
    }
}

bool MemoryArena::ReadBlock(std::uint16_t mcb, Block& block) const {
    std::uint32_t at = std::uint32_t{mcb} << 4;
    std::uint8_t kind = memory_.Read8(at);
    if (kind != 'M' && kind != 'Z') return false;
    block = {mcb, kind == 'Z', memory_.Read16(at + 1), memory_.Read16(at + 3)};
    return std::uint32_t{mcb} + 1 + block.size <= kTopOfConventional || block.last;
}

void MemoryArena::MergeFree() {
    Block block{};
    std::uint16_t mcb = first_;
    for (int n = 0; n < kMaxBlocks && ReadBlock(mcb, block) && !block.last; ++n) {
        auto next = static_cast<std::uint16_t>(mcb + 1 + block.size);
        Block after{};
        if (block.owner == 0 && ReadBlock(next, after) && after.owner == 0) {
            WriteMcb(memory_, mcb, after.last, 0, static_cast<std::uint16_t>(block.size + 1 + after.size));
            continue;  // look at the merged block again
        }
        mcb = next;
    }
}

Expected<std::uint16_t, AllocationFailure> MemoryArena::Allocate(std::uint16_t paragraphs, std::uint16_t owner) {
    MergeFree();
    Block block{};
    std::uint16_t mcb = first_;
    std::uint16_t largest = 0;
    for (int n = 0; n < kMaxBlocks; ++n) {
        if (!ReadBlock(mcb, block)) return Fail(AllocationFailure{ArenaError::Destroyed, 0});
        if (block.owner == 0) {
            if (block.size >= paragraphs) {
                auto segment = static_cast<std::uint16_t>(mcb + 1);
                if (block.size > paragraphs) {
                    auto rest = static_cast<std::uint16_t>(segment + paragraphs);
                    WriteMcb(memory_, rest, block.last, 0, static_cast<std::uint16_t>(block.size - paragraphs - 1));
                    WriteMcb(memory_, mcb, false, owner, paragraphs);
                } else {
                    WriteMcb(memory_, mcb, block.last, owner, paragraphs);
                }
                return segment;
            }
            if (block.size > largest) largest = block.size;
        }
        if (block.last) return Fail(AllocationFailure{ArenaError::NotEnough, largest});
        mcb = static_cast<std::uint16_t>(mcb + 1 + block.size);
    }
    return Fail(AllocationFailure{ArenaError::Destroyed, 0});
}

Expected<void, ArenaError> MemoryArena::Free(std::uint16_t segment) {
    Block block{};
    if (!ReadBlock(static_cast<std::uint16_t>(segment - 1), block)) return Fail(ArenaError::BadBlock);
    WriteMcb(memory_, block.mcb, block.last, 0, block.size);
    return {};
}

Expected<void, AllocationFailure> MemoryArena::Resize(std::uint16_t segment, std::uint16_t paragraphs) {
    MergeFree();
    Block block{};
    auto mcb = static_cast<std::uint16_t>(segment - 1);
    if (!ReadBlock(mcb, block)) return Fail(AllocationFailure{ArenaError::BadBlock, 0});
    std::uint32_t available = block.size;
    Block next{};
    auto nextMcb = static_cast<std::uint16_t>(mcb + 1 + block.size);
    bool freeAfter = !block.last && ReadBlock(nextMcb, next) && next.owner == 0;
    if (freeAfter) available += 1u + next.size;
    if (paragraphs > available) return Fail(AllocationFailure{ArenaError::NotEnough, static_cast<std::uint16_t>(available)});
    bool last = freeAfter ? next.last : block.last;
    if (available - paragraphs >= 1 && (freeAfter || paragraphs < block.size)) {
        WriteMcb(memory_, mcb, false, block.owner, paragraphs);
        WriteMcb(memory_, static_cast<std::uint16_t>(segment + paragraphs), last, 0,
                 static_cast<std::uint16_t>(available - paragraphs - 1));
    } else {
        WriteMcb(memory_, mcb, last, block.owner, static_cast<std::uint16_t>(available));
    }
    return {};
}

}  // namespace ravelton::platform
