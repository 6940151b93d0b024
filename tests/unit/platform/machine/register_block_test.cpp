// The register block contract: what CallInterrupt loads, what it stores back, what it keeps.
#include <gtest/gtest.h>

#include "platform/pc.h"
#include "ui/register_block.h"

namespace ravelton {
namespace {

// A machine that records the registers a service saw and answers with fixed ones.
class RecordingPc final : public platform::Pc {
public:
    platform::Registers seen, answer;
    int number = -1;
    void Interrupt(std::uint8_t n, platform::Registers& regs) override {
        number = n;
        seen = regs;
        regs = answer;
    }
    void CallFar(platform::FarPointer, platform::Registers&) override {}
    std::uint8_t ReadMemory(std::uint32_t) override { return 0; }
    void WriteMemory(std::uint32_t, std::uint8_t) override {}
    void OutPort(std::uint16_t, std::uint8_t) override {}
    std::uint8_t InPort(std::uint16_t) override { return 0; }
    platform::ScreenLayer& Screen() override { std::abort(); }
    platform::ProgramImage Image() const override { return {0x1000, 0x2000, 0xFFFE}; }
};

TEST(RegisterBlock, CallLoadsTheInSlotsAndStoresEverySlotBack) {
    RecordingPc pc;
    RegisterBlock block;
    block.setAx(0x1234);
    block.setBx(0xABCD5678);  // only the low 16 bits reach the service
    block.setCx(0x0101);
    block.setDx(0x0202);
    block.SI = 0x0303;
    block.DI = 0x0404;
    block.BP = 0x0505;
    block.DS = 0x0606;
    block.ES = 0x0707;
    block.SP = 0x1111;  // out only: never loaded
    block.FLAGS = 0x0001;
    pc.answer = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x17, 0x28, 0x39, 0x4A, 0x5B, 0x0203};
    CallInterrupt(pc, block, 0x21);

    EXPECT_EQ(pc.number, 0x21);
    EXPECT_EQ(pc.seen.ax, 0x1234);
    EXPECT_EQ(pc.seen.bx, 0x5678);
    EXPECT_EQ(pc.seen.cx, 0x0101);
    EXPECT_EQ(pc.seen.dx, 0x0202);
    EXPECT_EQ(pc.seen.si, 0x0303);
    EXPECT_EQ(pc.seen.di, 0x0404);
    EXPECT_EQ(pc.seen.bp, 0x0505);
    EXPECT_EQ(pc.seen.ds, 0x0606);
    EXPECT_EQ(pc.seen.es, 0x0707);
    EXPECT_EQ(pc.seen.ss, 0x2000);  // the caller's own stack, not the block's slots
    EXPECT_EQ(pc.seen.sp, 0xFFFE);

    EXPECT_EQ(block.AX, 0xA1u);
    EXPECT_EQ(block.BX, 0xB2u);
    EXPECT_EQ(block.CX, 0xC3u);
    EXPECT_EQ(block.DX, 0xD4u);
    EXPECT_EQ(block.SI, 0xE5u);
    EXPECT_EQ(block.DI, 0xF6u);
    EXPECT_EQ(block.BP, 0x17u);
    EXPECT_EQ(block.SP, 0x28u);
    EXPECT_EQ(block.DS, 0x39);
    EXPECT_EQ(block.ES, 0x4A);
    EXPECT_EQ(block.SS, 0x5B);
    EXPECT_EQ(block.FLAGS, 0x0203);
    EXPECT_TRUE(block.carry());
}

TEST(RegisterBlock, SettingOnlyAhKeepsWhatThePreviousCallLeft) {
    RecordingPc pc;
    RegisterBlock block;
    pc.answer.ax = 0x00EE;
    pc.answer.bx = 0x4321;
    CallInterrupt(pc, block, 0x10);
    block.setAh(0x0E);
    CallInterrupt(pc, block, 0x10);
    EXPECT_EQ(pc.seen.ax, 0x0EEE);  // AL as the last service left it
    EXPECT_EQ(pc.seen.bx, 0x4321);
}

TEST(RegisterBlock, ByteAccessorsTouchOnlyTheirHalf) {
    RegisterBlock block;
    block.setDx(0x1234);
    block.setDh(0xAB);
    EXPECT_EQ(block.dx(), 0xAB34);
    block.setDl(0xCD);
    EXPECT_EQ(block.dx(), 0xABCD);
    EXPECT_EQ(block.dh(), 0xAB);
    EXPECT_EQ(block.dl(), 0xCD);
}

}  // namespace
}  // namespace ravelton
