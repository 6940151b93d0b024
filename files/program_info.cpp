#include "files/program_info.h"

#include "app/program.h"
#include "files/chooser_entry.h"
#include "files/file_chooser.h"
#include "platform/screen/screen_layer.h"
#include "ui/colours.h"
#include "ui/drawing.h"
#include "ui/numbers.h"

namespace ravelton {
namespace {

constexpr int kValueX = 176;

struct AttributeLine {
    int y;
    const char* label;
    int bit;
};
constexpr AttributeLine kAttributes[] = {
    {208, "Archive   -", 5}, {224, "SubDir    -", 4}, {240, "Name      -", 3},
    {256, "System    -", 2}, {272, "Hidden    -", 1}, {288, "Read Only -", 0},
};

std::string Columns(const std::string& line, std::size_t first, std::size_t last) {
    if (line.size() < first) return {};
    return line.substr(first - 1, last - first + 1);
}

std::string SizeText(const std::string& line) {
    std::string text = Columns(line, 13, 21);
    std::size_t a = text.find_first_not_of(' ');
    text = a == std::string::npos ? std::string() : text.substr(a, text.find_last_not_of(' ') - a + 1);
    if (TextValue(text) != 0) text += " bytes";
    return text;
}

}  // namespace

void ProgramInfo(Program& program) {
    FileChooser chooser(program, ChooserMode::Info, "Program Info");
    chooser.Run();
    program.Screen().ClearDesktop();
}

void ProgramInfoPanel(Program& program, const ChooserEntry& entry, const std::string& name) {
    platform::ScreenLayer& screen = program.Screen();
    DrawShadowLabel(screen, 32, 32, name);
    DrawShadowLabel(screen, 8, 80, "Path:");
    DrawShadowLabel(screen, 8, 112, "File size:");
    DrawShadowLabel(screen, 8, 144, "Last Update: Date -");
    DrawShadowLabel(screen, 8, 160, "             Time -");
    DrawShadowLabel(screen, 8, 192, "Attributes:");
    for (const AttributeLine& a : kAttributes) DrawShadowLabel(screen, 72, a.y, a.label);

    screen.SetColours(kYellow, kBlack);
    screen.DrawText(kValueX, 80, program.Chooser().currentPath);
    screen.DrawText(kValueX, 112, SizeText(entry.line));
    screen.DrawText(kValueX, 144, Columns(entry.line, 23, 30));
    screen.DrawText(kValueX, 160, Columns(entry.line, 32, 39));
    for (const AttributeLine& a : kAttributes) screen.DrawText(kValueX, a.y, (entry.attribute >> a.bit) & 1 ? "set" : "not set");
    WaitKeyOrButtonWithClock(program.Pc());
}

}  // namespace ravelton
