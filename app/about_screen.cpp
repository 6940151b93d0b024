#include "app/about_screen.h"

#include <string>

#include "app/program.h"
#include "platform/screen/screen_layer.h"
#include "ui/chirp.h"
#include "ui/colours.h"
#include "ui/drawing.h"
#include "ui/numbers.h"

namespace ravelton {

void AboutScreen(Program& program) {
    platform::ScreenLayer& screen = program.Screen();
    const ProgramValues& values = program.Values();

    screen.SetFontHeight(16);
    DrawPanel(screen, 160, 80, 480, 260, kLightGrey);
    screen.SetBold(true);
    screen.SetColours(kYellow, kLightGrey);
    DrawCentredText(screen, values.programTitle + "  for DOS", kCentreX, 110);
    // Just after the version number, raised like a superscript.
    DrawCircledMark(screen, 334, 102);
    screen.SetBold(false);
    screen.SetColours(kBlack, kLightGrey);

    screen.SetFontHeight(kSmallTextHeight);
    DrawCentredText(screen, "[a multi-purpose editor]", kCentreX, 126);
    screen.SetColours(kBlue, kLightGrey);
    DrawCentredText(screen, "by Halvering", kCentreX, 150);
    screen.SetColours(kGreen, kLightGrey);
    DrawCentredText(screen, "Jul.08/95", kCentreX, 166);
    screen.SetColours(kRed, kLightGrey);
    DrawCentredText(screen, "[buffer: " + RealText(values.bufferBytes) + " bytes]", kCentreX, 198);
    DrawCentredText(screen, "[EMS buffer: " + RealText(values.emsBytes) + " bytes]", kCentreX, 218);
    screen.SetFontHeight(16);  // the default again

    Chirp(program.Pc());
    while (screen.ReadKey().empty() && screen.MouseButtons() == 0) {}
    screen.ClearDesktop();
}

}  // namespace ravelton
