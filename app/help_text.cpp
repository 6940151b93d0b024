#include "app/help_text.h"

#include "app/program.h"
#include "ui/data_segment.h"
#include "ui/dos_memory.h"

namespace ravelton {
namespace {

constexpr char kHelpFileName[] = "ravelton.doc";
constexpr std::uint16_t kChunk = 512;
constexpr char kEndOfText = 0x1A;

void PutName(Program& program) { dos::PutText(program.Pc(), dos::DataAddress(program.Pc(), data::kHelpFileName), kHelpFileName); }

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
    RegisterBlock& regs = program.Regs();
    PutName(program);
    regs.setAh(0x4E);
    regs.setCx(0x0001);
    regs.DS = dos::DataSegment(program.Pc());
    regs.setDx(data::kHelpFileName);
    program.CallInterrupt(0x21);
    return !regs.carry();
}

std::optional<std::vector<std::string>> ReadHelpFile(Program& program) {
    RegisterBlock& regs = program.Regs();
    const std::uint16_t segment = dos::DataSegment(program.Pc());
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
        if (!reader.Feed(dos::GetBytes(program.Pc(), dos::DataAddress(program.Pc(), data::kHelpReadBuffer), regs.ax()))) break;
    }
    regs.setAh(0x3E);
    regs.setBx(handle);
    program.CallInterrupt(0x21);
    return reader.Finish();
}

}  // namespace ravelton
