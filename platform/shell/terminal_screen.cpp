#include "platform/shell/terminal_screen.h"

#include <vterm.h>

#include <array>
#include <utility>

#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace ravelton::platform {
namespace {

// ANSI colour numbers to VGA palette indices, and back (the same swaps both ways).
constexpr std::array<std::uint8_t, 8> kAnsiVga{0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::uint8_t kDefaultForeground = 7, kDefaultBackground = 0;

// The standard VGA colours, 8 bits a channel.
constexpr std::array<std::array<int, 3>, 16> kVgaRgb{{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

std::uint8_t Nearest(int red, int green, int blue) {
    std::uint8_t best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < kVgaRgb.size(); ++i) {
        long dr = red - kVgaRgb[i][0], dg = green - kVgaRgb[i][1], db = blue - kVgaRgb[i][2];
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = static_cast<std::uint8_t>(i);
    }
    return best;
}

std::uint8_t VgaColour(const VTermScreen* screen, VTermColor colour, std::uint8_t fallback, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return fallback;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        std::uint8_t idx = colour.indexed.idx;
        return static_cast<std::uint8_t>(kAnsiVga[idx & 7] | (idx & 8));
    }
    vterm_screen_convert_color_to_rgb(screen, &colour);
    return Nearest(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

struct ScanKey {
    std::uint8_t scan;
    VTermKey key;
};
// Keys that type no character: the grey block, the keypad's cursor keys and the function keys
// in each of their shifted forms (the modifiers come from the shift state).
constexpr ScanKey kScanKeys[] = {
    {0x48, VTERM_KEY_UP},     {0x50, VTERM_KEY_DOWN},      {0x4B, VTERM_KEY_LEFT},   {0x4D, VTERM_KEY_RIGHT},
    {0x47, VTERM_KEY_HOME},   {0x4F, VTERM_KEY_END},       {0x49, VTERM_KEY_PAGEUP}, {0x51, VTERM_KEY_PAGEDOWN},
    {0x52, VTERM_KEY_INS},    {0x53, VTERM_KEY_DEL},       {0x8D, VTERM_KEY_UP},     {0x91, VTERM_KEY_DOWN},
    {0x73, VTERM_KEY_LEFT},   {0x74, VTERM_KEY_RIGHT},     {0x77, VTERM_KEY_HOME},   {0x75, VTERM_KEY_END},
    {0x84, VTERM_KEY_PAGEUP}, {0x76, VTERM_KEY_PAGEDOWN},  {0x92, VTERM_KEY_INS},    {0x93, VTERM_KEY_DEL},
    {0x98, VTERM_KEY_UP},     {0xA0, VTERM_KEY_DOWN},      {0x9B, VTERM_KEY_LEFT},   {0x9D, VTERM_KEY_RIGHT},
    {0x97, VTERM_KEY_HOME},   {0x9F, VTERM_KEY_END},       {0x99, VTERM_KEY_PAGEUP}, {0xA1, VTERM_KEY_PAGEDOWN},
    {0xA2, VTERM_KEY_INS},    {0xA3, VTERM_KEY_DEL},       {0x0F, VTERM_KEY_TAB},    {0x01, VTERM_KEY_ESCAPE},
    {0x1C, VTERM_KEY_ENTER},  {0x0E, VTERM_KEY_BACKSPACE}, {0xA6, VTERM_KEY_ENTER},
};

// The first scan code of each run of function keys, F1..F10, then F11 and F12.
constexpr std::uint8_t kFunctionRuns[] = {0x3B, 0x54, 0x5E, 0x68};
constexpr std::uint8_t kF11Scans[] = {0x85, 0x87, 0x89, 0x8B};

// Alt with a letter or digit stores only the scan code; the terminal sends Esc and the key.
struct ScanRun {
    std::uint8_t first;
    std::string_view keys;
};
constexpr ScanRun kAltRuns[] = {
    {0x10, "qwertyuiop[]"},
    {0x1E, "asdfghjkl;'`"},
    {0x2B, "\\zxcvbnm,./"},
    {0x78, "1234567890-="},
};

VTermModifier Modifiers(std::uint8_t shiftFlags) {
    int mods = VTERM_MOD_NONE;
    if (shiftFlags & 0x03) mods |= VTERM_MOD_SHIFT;
    if (shiftFlags & 0x04) mods |= VTERM_MOD_CTRL;
    if (shiftFlags & 0x08) mods |= VTERM_MOD_ALT;
    return static_cast<VTermModifier>(mods);
}

void OutputCallback(const char* bytes, size_t length, void* user) {
    static_cast<TerminalScreen*>(user)->Reply(std::string_view(bytes, length));
}

int MoveCursorCallback(VTermPos pos, VTermPos, int visible, void* user) {
    auto* terminal = static_cast<TerminalScreen*>(user);
    terminal->MoveCursor(pos.row, pos.col);
    terminal->ShowCursor(visible != 0);
    return 1;
}

int PropertyCallback(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<TerminalScreen*>(user)->ShowCursor(value->boolean != 0);
    return 1;
}

int BellCallback(void* user) {
    static_cast<TerminalScreen*>(user)->Bell();
    return 1;
}

constexpr VTermScreenCallbacks kCallbacks{nullptr, nullptr, MoveCursorCallback, PropertyCallback, BellCallback, nullptr,
                                          nullptr, nullptr};

}  // namespace

TerminalScreen::TerminalScreen() : vt_(vterm_new(kRows, kColumns)), screen_(vterm_obtain_screen(vt_)) {
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, OutputCallback, this);
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() { vterm_free(vt_); }

void TerminalScreen::Seed(const std::vector<Cell>& cells, int cursorRow, int cursorColumn) {
    std::string bytes = "\x1b[H";
    for (int row = 0; row < kRows; ++row) {
        std::uint8_t attribute = 0xFF;
        for (int column = 0; column < kColumns; ++column) {
            const Cell& cell = cells.at(static_cast<std::size_t>(row * kColumns + column));
            if (cell.attribute != attribute) {
                attribute = cell.attribute;
                int fg = kAnsiVga[attribute & 7] + ((attribute & 8) ? 90 : 30);
                int bg = kAnsiVga[(attribute >> 4) & 7] + 40;
                bytes += "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
            }
            bytes += Utf8(Cp437Character(cell.character));
        }
        if (row + 1 < kRows) bytes += "\r\n";
    }
    bytes += "\x1b[0m\x1b[" + std::to_string(cursorRow + 1) + ";" + std::to_string(cursorColumn + 1) + "H";
    Feed(bytes);
}

void TerminalScreen::Feed(std::string_view hostOutput) {
    if (!hostOutput.empty()) vterm_input_write(vt_, hostOutput.data(), hostOutput.size());
}

void TerminalScreen::Key(std::uint16_t keyWord, std::uint8_t shiftFlags) {
    auto ascii = static_cast<std::uint8_t>(keyWord & 0xFF);
    auto scan = static_cast<std::uint8_t>(keyWord >> 8);
    VTermModifier mods = Modifiers(shiftFlags);
    if (ascii != 0 && ascii != 0xE0) {
        // Characters go as typed: the control keys already are their control codes. Only the
        // Backspace key itself sends DEL, as terminals do.
        if (scan == 0x0E && ascii == 0x08) return vterm_keyboard_key(vt_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE);
        if (ascii < 0x20 || ascii == 0x7F) return Reply(std::string(1, static_cast<char>(ascii)));
        return vterm_keyboard_unichar(vt_, Cp437Character(ascii), VTERM_MOD_NONE);
    }
    for (const ScanKey& k : kScanKeys)
        if (k.scan == scan) return vterm_keyboard_key(vt_, k.key, mods);
    for (std::uint8_t first : kFunctionRuns)
        if (scan >= first && scan < first + 10)
            return vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(scan - first + 1)), mods);
    for (std::uint8_t f11 : kF11Scans)
        if (scan == f11 || scan == f11 + 1)
            return vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(scan - f11 + 11)), mods);
    for (const ScanRun& run : kAltRuns)
        if (scan >= run.first && scan < run.first + run.keys.size())
            return vterm_keyboard_unichar(vt_, static_cast<std::uint8_t>(run.keys[scan - run.first]), VTERM_MOD_ALT);
}

std::string TerminalScreen::TakeReply() { return std::exchange(reply_, {}); }

int TerminalScreen::TakeBells() { return std::exchange(bells_, 0); }

TerminalScreen::Cell TerminalScreen::At(int row, int column) const {
    VTermScreenCell cell{};
    if (!vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell)) return {};
    std::uint8_t fg = VgaColour(screen_, cell.fg, kDefaultForeground, true);
    std::uint8_t bg = VgaColour(screen_, cell.bg, kDefaultBackground, false);
    // Bold shows as the bright form of the eight dark colours, as on a PC.
    if (cell.attrs.bold && fg < 8) fg |= 8;
    if (cell.attrs.reverse) std::swap(fg, bg);
    Cell out;
    // The text screen has eight background colours; a bright one shows as its dark twin.
    out.attribute = static_cast<std::uint8_t>(((bg & 7) << 4) | fg);
    char32_t c = cell.chars[0];
    if (c == 0 || c == static_cast<char32_t>(-1)) {
        out.character = ' ';
    } else if (c >= 0x20 && c < 0x7F) {
        out.character = static_cast<std::uint8_t>(c);
    } else {
        out.character = Cp437Byte(c).value_or('?');
    }
    return out;
}

}  // namespace ravelton::platform
