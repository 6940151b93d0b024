#pragma once
#include <cstdint>

#include "platform/machine/memory.h"
#include "platform/result/expected.h"

namespace ravelton::platform {

// DOS memory allocation over the chain of memory control blocks in real-mode memory.
enum class ArenaError : std::uint16_t { Destroyed = 7, NotEnough = 8, BadBlock = 9 };

struct AllocationFailure {
    ArenaError error;
    std::uint16_t largest = 0;  // paragraphs in the largest free block
};

class MemoryArena {
public:
    MemoryArena(Memory& memory, std::uint16_t firstMcb) : memory_(memory), first_(firstMcb) {}
    // Returns the new block's segment (the paragraph after its MCB).
    Expected<std::uint16_t, AllocationFailure> Allocate(std::uint16_t paragraphs, std::uint16_t owner);
    Expected<void, ArenaError> Free(std::uint16_t segment);
    Expected<void, AllocationFailure> Resize(std::uint16_t segment, std::uint16_t paragraphs);

    // Writes one control block.
    static void WriteMcb(Memory& memory, std::uint16_t mcb, bool last, std::uint16_t owner, std::uint16_t size,
                         const char* name = nullptr);

private:
    struct Block {
        std::uint16_t mcb;
        bool last;
        std::uint16_t owner;
        std::uint16_t size;
    };
    bool ReadBlock(std::uint16_t mcb, Block& block) const;
    void MergeFree();
    Memory& memory_;
    std::uint16_t first_;
};

}  // namespace ravelton::platform
