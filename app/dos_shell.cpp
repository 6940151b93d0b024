#include "app/dos_shell.h"

#include <cctype>
#include <string>
#include <string_view>

#include "app/program.h"
#include "platform/pc.h"
#include "ui/chirp.h"
#include "ui/data_segment.h"
#include "ui/dos_memory.h"

namespace ravelton {
namespace {

constexpr std::uint8_t kWhiteOnBlack = 0x0F;
constexpr std::uint32_t kEnvironmentLimit = 32768;  // the largest block DOS gives an environment
constexpr std::size_t kProgramNameLimit = 127;

// Text at the cursor in the text attribute: each character with its colour, then the teletype
// moves on (and handles CR and LF).
void WriteText(Program& program, std::string_view text, std::uint8_t attribute) {
    for (char c : text) {
        if (c != '\r' && c != '\n') {
            platform::Registers put;
            put.setAh(0x09);
            put.setAl(static_cast<std::uint8_t>(c));
            put.setBl(attribute);
            put.cx = 1;
            program.Service(0x10, put);
        }
        platform::Registers teletype;
        teletype.setAh(0x0E);
        teletype.setAl(static_cast<std::uint8_t>(c));
        teletype.setBl(attribute);
        program.Service(0x10, teletype);
    }
}

// COMSPEC from the program's environment block (the segment in the PSP's word at 2Ch): the
// name matched in any case, blanks after it skipped, the value after "="; else command.com.
std::string CommandInterpreter(Program& program) {
    std::uint16_t segment = dos::GetWord(program.Pc(), dos::Linear(program.Pc().Image().pspSegment, 0x2C));
    std::uint32_t environment = dos::Linear(segment, 0);
    for (std::uint32_t at = environment; at - environment < kEnvironmentLimit;) {
        std::string entry = dos::GetText(program.Pc(), at, kEnvironmentLimit - (at - environment));
        at += static_cast<std::uint32_t>(entry.size()) + 1;
        if (entry.empty()) break;
        std::size_t equals = entry.find('=');
        if (equals == std::string::npos) continue;
        std::string name = entry.substr(0, equals);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        std::string upper;
        for (char c : name) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        if (upper == "COMSPEC") return entry.substr(equals + 1);
    }
    return "command.com";
}

// INT 21h AX=4B00h with "/c " and an empty command: the interpreter stays until EXIT.
void Execute(Program& program, const std::string& interpreter) {
    const std::uint16_t segment = dos::DataSegment(program.Pc());
    std::string name = interpreter.substr(0, kProgramNameLimit);
    dos::PutText(program.Pc(), dos::DataAddress(program.Pc(), data::kShellProgram), name);
    dos::PutBytes(program.Pc(), dos::DataAddress(program.Pc(), data::kShellTail), std::string_view("\x03/c \r", 5));
    std::string fcb(16, '\0');
    fcb.replace(1, 11, 11, ' ');
    dos::PutBytes(program.Pc(), dos::DataAddress(program.Pc(), data::kShellFcbs), fcb + fcb);

    std::uint32_t block = dos::DataAddress(program.Pc(), data::kShellParameters);
    auto word = [&](std::uint32_t offset, std::uint16_t value) { dos::PutWord(program.Pc(), block + offset, value); };
    word(0, 0);  // the interpreter gets a copy of the program's environment
    word(2, data::kShellTail), word(4, segment);
    word(6, data::kShellFcbs), word(8, segment);
    word(10, data::kShellFcbs + 16), word(12, segment);

    RegisterBlock& regs = program.Regs();
    regs.setAx(0x4B00);
    regs.DS = segment;
    regs.setDx(data::kShellProgram);
    regs.ES = segment;
    regs.setBx(data::kShellParameters);
    program.CallInterrupt(0x21);
    // Carry set: it could not be started; the program goes on as after EXIT, without a message.
}

}  // namespace

void RunDosShell(Program& program) {
    Chirp(program.Pc());
    program.SetVideoMode(3);

    platform::Registers cursor;
    cursor.setAh(0x02);
    cursor.setBh(0);
    cursor.setDh(24);
    cursor.setDl(0);
    program.Service(0x10, cursor);
    WriteText(program, "EXIT to return to program!\r\n", kWhiteOnBlack);

    Execute(program, CommandInterpreter(program));

    program.SetVideoMode(0x12);
    program.SetUiColours();
    program.RebuildMenuBar();
    Chirp(program.Pc());
}

}  // namespace ravelton
