#include <cstdio>

#include "platform/bios/bios_services.h"
#include "platform/devices/font.h"
#include "platform/machine/bios_data_area.h"

namespace ravelton::platform {
namespace {

struct Cursor {
    int column, row;
};

Cursor ReadCursor(Memory& mem) {
    std::uint16_t word = mem.Read16(bda::kCursorPosition);
    return {word & 0xFF, word >> 8};
}

void WriteCursor(Memory& mem, Cursor c) {
    mem.Write16(bda::kCursorPosition, static_cast<std::uint16_t>((c.row << 8) | (c.column & 0xFF)));
}

int Rows(const Vga& vga) { return vga.Graphics() ? 30 : Vga::kTextRows; }

void ScrollUp(BiosMachine& pc, int lines, std::uint8_t attribute, int top, int left, int bottom, int right) {
    Vga& vga = pc.Video();
    Memory& mem = pc.Mem();
    if (vga.Graphics()) {
        int cellTop = top * 16, cellBottom = bottom * 16 + 15;
        for (int y = cellTop; y <= cellBottom; ++y)
            for (int x = left * 8; x <= right * 8 + 7; ++x) {
                int from = y + lines * 16;
                vga.SetPixel(x, y, lines == 0 || from > cellBottom ? (attribute & 0x0F) : vga.Pixel(x, from));
            }
        return;
    }
    auto cell = [](int row, int column) {
        return Vga::kTextBuffer + static_cast<std::uint32_t>((row * Vga::kTextColumns + column) * 2);
    };
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
            int from = row + lines;
            std::uint16_t value = (lines == 0 || from > bottom) ? static_cast<std::uint16_t>((attribute << 8) | ' ')
                                                                : mem.Read16(cell(from, column));
            mem.Write16(cell(row, column), value);
        }
}

void PutGlyph(BiosMachine& pc, Cursor at, std::uint8_t ch, std::uint8_t attribute, bool keepAttribute) {
    Vga& vga = pc.Video();
    if (vga.Graphics()) {
        auto rows = GlyphRows(16, ch);
        for (int line = 0; line < 16; ++line)
            for (int bit = 0; bit < 8; ++bit) {
                bool on = rows[static_cast<std::size_t>(line)] & (0x80 >> bit);
                int x = at.column * 8 + bit, y = at.row * 16 + line;
                if (attribute & 0x80)
                    vga.SetPixel(x, y, static_cast<std::uint8_t>(vga.Pixel(x, y) ^ (on ? attribute & 0x0F : 0)));
                else vga.SetPixel(x, y, on ? (attribute & 0x0F) : 0);
            }
        return;
    }
    std::uint32_t address = Vga::kTextBuffer + static_cast<std::uint32_t>((at.row * Vga::kTextColumns + at.column) * 2);
    pc.Mem().Write8(address, ch);
    if (!keepAttribute) pc.Mem().Write8(address + 1, attribute);
}

void Teletype(BiosMachine& pc, std::uint8_t ch, std::uint8_t colour) {
    Memory& mem = pc.Mem();
    Cursor c = ReadCursor(mem);
    int rows = Rows(pc.Video());
    switch (ch) {
        case 7: pc.Bell(); return;
        case 8:
            if (c.column > 0) --c.column;
            break;
        case 10: ++c.row; break;
        case 13: c.column = 0; break;
        default:
            PutGlyph(pc, c, ch, colour, !pc.Video().Graphics());
            if (++c.column >= Vga::kTextColumns) {
                c.column = 0;
                ++c.row;
            }
    }
    if (c.row >= rows) {
        std::uint8_t fill = pc.Video().Graphics() ? 0 : mem.Read8(Vga::kTextBuffer + 2 * ((rows - 1) * 80 + c.column) + 1);
        ScrollUp(pc, 1, fill, 0, 0, rows - 1, Vga::kTextColumns - 1);
        c.row = rows - 1;
    }
    WriteCursor(mem, c);
}

void SetMode(BiosMachine& pc, std::uint8_t mode) {
    Memory& mem = pc.Mem();
    std::uint8_t number = mode & 0x7F;
    bool graphics = number == 0x12;
    bool vgaOnly = number == 0x12 || number == 0x11 || number == 0x13;
    if (vgaOnly && pc.Config().video != VideoAdapter::Vga) return;  // the board cannot show it
    pc.Video().SetMode(graphics ? 0x12 : 0x03);
    mem.Write8(bda::kVideoMode, graphics ? 0x12 : 0x03);
    mem.Write16(bda::kColumns, 80);
    mem.Write16(bda::kPageSize, graphics ? 0 : 4096);
    mem.Write16(bda::kCursorPosition, 0);
    mem.Write8(bda::kRows, graphics ? 29 : 24);
    mem.Write8(bda::kCharHeight, 16);
    char line[16];
    std::snprintf(line, sizeof line, "mode %02Xh", graphics ? 0x12 : 0x03);
    pc.Log().Line(line);
}

}  // namespace

void VideoBios(BiosMachine& pc, Registers& regs) {
    Memory& mem = pc.Mem();
    const VideoAdapter adapter = pc.Config().video;
    switch (regs.ah()) {
        case 0x00: SetMode(pc, regs.al()); break;
        case 0x01: break;  // cursor shape: the picture always shows an underline cursor
        case 0x02: WriteCursor(mem, {regs.dl(), regs.dh()}); break;
        case 0x03: {
            Cursor c = ReadCursor(mem);
            regs.setDl(static_cast<std::uint8_t>(c.column));
            regs.setDh(static_cast<std::uint8_t>(c.row));
            regs.cx = 0x0607;
            break;
        }
        case 0x06: ScrollUp(pc, regs.al(), regs.bh(), regs.ch(), regs.cl(), regs.dh(), regs.dl()); break;
        case 0x09: {
            Cursor c = ReadCursor(mem);
            for (int i = 0; i < regs.cx && c.column + i < Vga::kTextColumns; ++i)
                PutGlyph(pc, {c.column + i, c.row}, regs.al(), regs.bl(), false);
            break;
        }
        case 0x0E: Teletype(pc, regs.al(), regs.bl()); break;
        case 0x0F:
            regs.setAl(mem.Read8(bda::kVideoMode));
            regs.setAh(80);
            regs.setBh(0);
            break;
        case 0x10:
            if (adapter != VideoAdapter::Vga) break;
            if (regs.al() == 0x10) {
                pc.Video().SetDac(regs.bx, {regs.dh(), regs.ch(), regs.cl()});
            } else if (regs.al() == 0x15) {
                Vga::Rgb c = pc.Video().Dac(regs.bx);
                regs.setDh(c.red);
                regs.setCh(c.green);
                regs.setCl(c.blue);
            }
            break;
        case 0x12:
            // EGA information: only boards with an EGA-class BIOS answer; BL stays 10h otherwise.
            if (regs.bl() == 0x10 && adapter != VideoAdapter::Cga) {
                regs.setBh(0x00);  // colour mode
                regs.setBl(0x03);  // 256 KB
                regs.setCh(0x00);
                regs.setCl(0x09);  // switch settings of a colour monitor at high resolution
            }
            break;
        case 0x1A:
            if (regs.al() == 0x00 && adapter == VideoAdapter::Vga) {
                regs.setAl(0x1A);
                regs.setBl(0x08);  // VGA with colour analog display
                regs.setBh(0x00);
            }
            break;
        default: break;
    }
}

}  // namespace ravelton::platform
