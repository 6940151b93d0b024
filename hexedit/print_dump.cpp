#include "hexedit/print_dump.h"

#include <string>

#include "app/program.h"
#include "hexedit/editor_window.h"
#include "platform/screen/screen_layer.h"
#include "ui/colours.h"
#include "ui/data_segment.h"
#include "ui/dos_calls.h"
#include "ui/dos_memory.h"
#include "ui/numbers.h"

namespace ravelton {
namespace {

constexpr std::uint8_t kSelected = 0x10, kNotBusy = 0x80;
constexpr const char* kSetUp = "\x1B\x40\x1B\x4D\x1B\x6C\x08\x1B\x7E\x01";
constexpr const char* kClosing = "\x0C\x07\x1B\x40";
const std::string kLineEnd = "\r\n";

std::uint8_t PrinterStatus(Program& program, int printer) {
    RegisterBlock& regs = program.Regs();
    regs.setAh(0x02);
    regs.setDx(static_cast<std::uint32_t>(printer));
    program.CallInterrupt(0x17);
    return regs.ah();
}

// The device "LPT1:" through DOS handles, as the program writes it on DOS.
class PrinterOutput {
public:
    explicit PrinterOutput(Program& program) : program_(program) {
        dos::PutText(program.Pc(), dos::DataAddress(program.Pc(), data::kDeviceName), "LPT1:");
        DosResult opened = dos::Open(program.Pc(), data::kDeviceName, kWriteAccess);
        if (opened.ok) handle_ = static_cast<int>(opened.value);
    }
    void Send(const std::string& bytes) {
        if (handle_ < 0) return;
        for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
            std::string piece = bytes.substr(at, kChunk);
            dos::PutBytes(program_.Pc(), dos::DataAddress(program_.Pc(), data::kOutputBuffer), piece);
            auto count = static_cast<std::uint16_t>(piece.size());
            dos::Write(program_.Pc(), static_cast<std::uint16_t>(handle_), data::kOutputBuffer, count);
        }
    }
    void Close() {
        if (handle_ < 0) return;
        dos::Close(program_.Pc(), static_cast<std::uint16_t>(handle_));
        handle_ = -1;
    }

private:
    static constexpr std::size_t kChunk = 128;
    static constexpr std::uint8_t kWriteAccess = 1;
    Program& program_;
    int handle_ = -1;
};

}  // namespace

bool PrinterReady(Program& program) {
    int n = 0;
    while (n < 3 && !(PrinterStatus(program, n) & kSelected)) ++n;
    return (PrinterStatus(program, n) & kNotBusy) != 0;
}

std::string PrintedLine(const std::uint8_t* bytes, std::uint32_t offset) {
    std::string line = HexText(offset, 8) + " ";
    for (int i = 0; i < 16; ++i) line += HexText(bytes[i], 2) + " ";
    line += " ";
    for (int i = 0; i < 16; ++i) {
        std::uint8_t b = bytes[i];
        line.push_back(b < 0x20 || (b >= 0x7F && b <= 0x9F) ? '.' : static_cast<char>(b));
    }
    return line;
}

void PrintDump(Program& program, std::string_view title, PrintKind kind, std::string_view detail) {
    if (!PrinterReady(program)) {
        program.Beep();
        program.Alert(3, "||Printer not ready!", 1, "_Abort");
        return;
    }
    platform::ScreenLayer& screen = program.Screen();
    screen.SetGraphMode(platform::GraphMode::Replace);
    screen.SetColours(kYellow, kBlack);
    screen.DrawText(window::kX1 + 492, window::kInfoY, "Printing ...");

    const EditBuffer& buffer = program.Editor();
    std::string header(title);
    if (kind == PrintKind::Memory) header += "    (Offset: " + DecimalText(buffer.pageOffset) + ")";
    else if (kind == PrintKind::Sector) header += " " + std::string(detail);
    else header += " (" + std::string(detail) + " bytes)";
    header += "    " + screen.DateText() + "    " + screen.TimeText();

    PrinterOutput out(program);
    out.Send(kSetUp);
    out.Send(header + kLineEnd + kLineEnd);
    for (int r = 0; r < EditBuffer::kRows; ++r)
        out.Send(
            PrintedLine(&buffer.page[static_cast<std::size_t>(16 * r)], static_cast<std::uint32_t>(buffer.pageOffset + 16 * r)) +
            kLineEnd);
    out.Send(kClosing);
    out.Close();

    screen.SetColours(kBlack, kBlack);
    screen.DrawText(window::kX1 + 492, window::kInfoY, std::string(12, ' '));
}

}  // namespace ravelton
