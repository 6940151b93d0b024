#include "app/help_text.h"

#include "app/program.h"
#include "platform/pc.h"
#include "ui/data_segment.h"

namespace ravelton {
namespace {

constexpr char kHelpFileName[] = "ravelton.doc";
constexpr std::uint16_t kChunk = 512;
constexpr char kEndOfText = 0x1A;

std::uint32_t DataAddress(Program& program, std::uint16_t offset) {
    return (std::uint32_t{program.Pc().Image().dataSegment} << 4) + offset;
}

void PutName(Program& program) {
    std::uint32_t at = DataAddress(program, data::kHelpFileName);
    for (std::size_t i = 0; i <= sizeof kHelpFileName - 1; ++i)
        program.Pc().WriteMemory(at + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(kHelpFileName[i]));
}

}  // namespace

bool HelpLineReader::Feed(std::string_view bytes) {
    for (char c : bytes) {
        if (ended_ || lines_.size() >= kHelpTableSize) return false;
        if (c == kEndOfText) {
            ended_ = true;
            return false;
        }
        if (c == '\n' && afterCr_) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = c == '\r';
        if (c == '\r' || c == '\n') {
            EndLine();
            continue;
        }
        if (current_.size() == kHelpPieceLength) EndLine();
        if (lines_.size() >= kHelpTableSize) return false;
        current_.push_back(c);
    }
    return !ended_ && lines_.size() < kHelpTableSize;
}

void HelpLineReader::EndLine() {
    lines_.push_back(std::move(current_));
    current_.clear();
}

std::vector<std::string> HelpLineReader::Finish() {
    if (!current_.empty() && lines_.size() < kHelpTableSize) EndLine();
    return std::move(lines_);
}

bool FindHelpFile(Program& program) {
    RegisterBlock& regs = program.Registers();
    PutName(program);
    regs.setAh(0x4E);
    regs.setCx(0x0001);
    regs.DS = program.Pc().Image().dataSegment;
    regs.setDx(data::kHelpFileName);
    program.CallInterrupt(0x21);
    return !regs.carry();
}

std::optional<std::vector<std::string>> ReadHelpFile(Program& program) {
    RegisterBlock& regs = program.Registers();
    const std::uint16_t segment = program.Pc().Image().dataSegment;
    PutName(program);
    regs.setAx(0x3D00);
    regs.DS = segment;
    regs.setDx(data::kHelpFileName);
    program.CallInterrupt(0x21);
    if (regs.carry()) return std::nullopt;
    const std::uint16_t handle = regs.ax();

    HelpLineReader reader;
    for (;;) {
        regs.setAh(0x3F);
        regs.setBx(handle);
        regs.setCx(kChunk);
        regs.DS = segment;
        regs.setDx(data::kHelpReadBuffer);
        program.CallInterrupt(0x21);
        // A read error ends the text where it stands; what was read is shown.
        if (regs.carry() || regs.ax() == 0) break;
        std::string bytes(regs.ax(), '\0');
        std::uint32_t at = DataAddress(program, data::kHelpReadBuffer);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(program.Pc().ReadMemory(at + static_cast<std::uint32_t>(i)));
        if (!reader.Feed(bytes)) break;
    }
    regs.setAh(0x3E);
    regs.setBx(handle);
    program.CallInterrupt(0x21);
    return reader.Finish();
}

}  // namespace ravelton
