#include "platform/devices/vga.h"

#include "platform/devices/font.h"

namespace ravelton::platform {
namespace {
// The sixteen standard colours as 6-bit DAC values.
constexpr std::array<Vga::Rgb, 16> kStandardColours{{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};
constexpr std::uint32_t kBdaCursor = 0x450;

std::uint32_t ToRgb(Vga::Rgb c) {
    auto scale = [](std::uint8_t v) { return static_cast<std::uint32_t>((v & 0x3F) * 255 / 63); };
    return (scale(c.red) << 16) | (scale(c.green) << 8) | scale(c.blue);
}
}  // namespace

Vga::Vga(Memory& memory) : memory_(memory), frame_(static_cast<std::size_t>(kWidth * kHeight), 0) { ResetDac(); }

void Vga::ResetDac() {
    for (std::size_t i = 0; i < dac_.size(); ++i) dac_[i] = kStandardColours[i % 16];
}

void Vga::SetMode(std::uint8_t mode) {
    mode_ = mode;
    ResetDac();
    std::fill(frame_.begin(), frame_.end(), 0);
    for (std::uint32_t i = 0; i < kTextColumns * kTextRows; ++i) memory_.Write16(kTextBuffer + 2 * i, 0x0720);
    frameChanged_ = true;
    lastText_.clear();
}

void Vga::SetDac(int index, Rgb value) {
    dac_[static_cast<std::size_t>(index & 0xFF)] = {static_cast<std::uint8_t>(value.red & 0x3F),
                                                    static_cast<std::uint8_t>(value.green & 0x3F),
                                                    static_cast<std::uint8_t>(value.blue & 0x3F)};
    frameChanged_ = true;
}

Vga::Rows Vga::Render(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    std::array<std::uint32_t, 16> rgb{};
    for (std::size_t i = 0; i < 16; ++i) rgb[i] = ToRgb(dac_[i]);
    if (Graphics()) {
        width = kWidth;
        height = kHeight;
        Rows rows{dirtyTop_, dirtyBottom_};
        if (frameChanged_ || pixels.size() != frame_.size()) {
            pixels.resize(frame_.size());
            rows = {0, kHeight - 1};
        }
        for (int y = rows.first; y <= rows.last; ++y) {
            std::size_t at = static_cast<std::size_t>(y * kWidth);
            for (std::size_t i = at; i < at + kWidth; ++i) pixels[i] = rgb[frame_[i]];
        }
        frameChanged_ = false;
        dirtyTop_ = kHeight;
        dirtyBottom_ = -1;
        return rows;
    }
    // Text mode: 80x25 cells of the 8x16 font, 640x400.
    width = kTextColumns * 8;
    height = kTextRows * 16;
    std::vector<std::uint8_t> text(kTextColumns * kTextRows * 2);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = memory_.Read8(kTextBuffer + static_cast<std::uint32_t>(i));
    std::uint16_t cursor = memory_.Read16(kBdaCursor);
    if (!frameChanged_ && text == lastText_ && cursor == lastCursor_ && pixels.size() == static_cast<std::size_t>(width * height))
        return {0, -1};
    pixels.assign(static_cast<std::size_t>(width * height), 0);
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            std::size_t cell = static_cast<std::size_t>((row * kTextColumns + column) * 2);
            auto glyph = GlyphRows(16, text[cell]);
            std::uint8_t attribute = text[cell + 1];
            std::uint32_t fg = rgb[attribute & 0x0F], bg = rgb[(attribute >> 4) & 0x07];
            bool cursorHere = (cursor & 0xFF) == column && (cursor >> 8) == row;
            for (int line = 0; line < 16; ++line) {
                std::uint8_t bits = glyph[static_cast<std::size_t>(line)];
                if (cursorHere && line >= 14) bits = 0xFF;
                std::uint32_t* out = &pixels[static_cast<std::size_t>((row * 16 + line) * width + column * 8)];
                for (int bit = 0; bit < 8; ++bit) out[bit] = (bits & (0x80 >> bit)) ? fg : bg;
            }
        }
    }
    lastText_ = std::move(text);
    lastCursor_ = cursor;
    frameChanged_ = false;
    return {0, height - 1};
}

}  // namespace ravelton::platform
