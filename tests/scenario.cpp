#include "tests/scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/program.h"
#include "platform/frontend/headless/script.h"
#include "platform/machine/run_end.h"
#include "platform/devices/font.h"
#include "tests/support/built_machine.h"

namespace ravelton::testing {

Scenario::Scenario() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ravelton-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    directory_ = made ? made : "/tmp";
    config = platform::MachineConfig::Default(directory_);
    config.clock = platform::ClockSetting{1995, 7, 8, 10, 20, 30};
}

Scenario::~Scenario() {
    program_.reset();
    machine_.reset();
    std::error_code ec;
    if (directory_.find("ravelton-test-") != std::string::npos) std::filesystem::remove_all(directory_, ec);
}

int Scenario::Run(const std::string& script) {
    return Run(script, [](Program& program) { program.Run(); });
}

int Scenario::Run(const std::string& script, const std::function<void(Program&)>& body) {
    auto parsed = platform::ParseScript(script);
    if (auto* bad = std::get_if<platform::ScriptError>(&parsed)) {
        ADD_FAILURE() << "bad test script: " << bad->message;
        return -1;
    }
    program_.reset();
    machine_.reset();
    trace_.str({});
    frontend_ = std::make_unique<platform::HeadlessFrontend>(std::get<std::vector<platform::ScriptLine>>(parsed));
    traceSink_ = std::make_unique<platform::Trace>(&trace_);
    machine_ = ravelton::testing::BuiltMachine(config, *frontend_, *traceSink_);
    try {
        program_ = std::make_unique<Program>(*machine_);
        body(*program_);
        return 0;
    } catch (const platform::ProgramTerminated& end) {
        return end.exitCode;
    } catch (const platform::ScriptExhausted&) {
        return 3;
    }
}

std::vector<std::string> Scenario::Trace() const {
    if (machine_) machine_->Log();  // tones still held as a possible chirp
    std::vector<std::string> lines;
    std::istringstream in(trace_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool Scenario::TraceHas(const std::string& line) const {
    for (const auto& l : Trace())
        if (l == line) return true;
    return false;
}

std::vector<std::string> Scenario::TraceLines(const std::string& word) const {
    std::vector<std::string> lines;
    for (const std::string& line : Trace())
        if (line.rfind(word + " ", 0) == 0) lines.push_back(line);
    return lines;
}

bool Scenario::TextIs(int x, int y, const std::string& text, int foreground, int background, int fontHeight,
                      bool bold) const {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto rows = platform::GlyphRows(fontHeight, static_cast<std::uint8_t>(text[i]));
        for (int line = 0; line < fontHeight; ++line)
            for (int bit = 0; bit < 8; ++bit) {
                int bits = rows[static_cast<std::size_t>(line)];
                if (bold) bits |= bits >> 1;
                bool on = bits & (0x80 >> bit);
                int px = x + static_cast<int>(i) * 8 + bit, py = y - fontHeight + 1 + line;
                if (Pixel(px, py) != (on ? foreground : background)) return false;
            }
    }
    return true;
}

bool Scenario::TextTopIs(int x, int y, const std::string& text, int foreground, int background, int rows) const {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto glyph = platform::GlyphRows(16, static_cast<std::uint8_t>(text[i]));
        for (int line = 0; line < rows; ++line)
            for (int bit = 0; bit < 8; ++bit) {
                bool on = glyph[static_cast<std::size_t>(line)] & (0x80 >> bit);
                if (Pixel(x + static_cast<int>(i) * 8 + bit, y - 15 + line) != (on ? foreground : background)) return false;
            }
    }
    return true;
}

std::string Scenario::TextRow(int row) const {
    std::string text;
    for (int column = 0; column < 80; ++column)
        text.push_back(static_cast<char>(machine_->Mem().Read8(0xB8000 + static_cast<std::uint32_t>((row * 80 + column) * 2))));
    return text;
}

}  // namespace ravelton::testing
