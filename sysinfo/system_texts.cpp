#include "sysinfo/system_texts.h"

#include <iterator>

#include "sysinfo/probe_results.h"
#include "ui/numbers.h"

namespace ravelton {
namespace {

struct CodeText {
    int code;
    const char* text;
};

// Equipment bits 4-5. 0 is what EGA and VGA boards leave there: they carry their own BIOS.
constexpr CodeText kVideoModes[] = {
    {0, "EGA/VGA"},
    {1, "40x25 color"},
    {2, "80x25 color"},
    {3, "80x25 mono"},
};

constexpr CodeText kXmsErrors[] = {
    {0x80, "function not implememnted"},
    {0x81, "VDISK device detected"},
    {0xA0, "All extended memory allocated"},
};

const char* Lookup(const CodeText* table, std::size_t size, int code, const char* otherwise) {
    for (std::size_t i = 0; i < size; ++i)
        if (table[i].code == code) return table[i].text;
    return otherwise;
}

}  // namespace

std::string VideoModeText(std::uint16_t equipment) {
    return Lookup(kVideoModes, std::size(kVideoModes), (equipment >> 4) & 3, "");
}

std::string PortsText(std::uint16_t equipment) {
    const std::string arrow = "\x1A";
    return "serial" + arrow + DecimalText((equipment >> 9) & 7) + "    parallel" + arrow + DecimalText((equipment >> 14) & 3) +
           "    game" + arrow + ((equipment & 0x1000) != 0 ? "Yes" : "No");
}

std::string FloppyCountText(std::uint16_t equipment) {
    return DecimalText((equipment & 1) != 0 ? ((equipment >> 6) & 3) + 1 : 0);
}

std::string FreeMemoryText(double bufferBytes) {
    return DecimalText(TruncToInt32(bufferBytes) / 1024) + "K [" + RealText(bufferBytes) + " bytes]";
}

std::string EmsText(bool available, const ProbeResults& results) {
    if (!available) return "n/a";
    return results.emsStatus + "  [" + DecimalText(results.emsTotalPages * 16) +
           "K  (unused: " + DecimalText(results.emsFreePages * 16) + "K)]";
}

std::string XmsText(bool available, const ProbeResults& results) {
    if (!available) return "n/a";
    if (results.xmsError != 0) return Lookup(kXmsErrors, std::size(kXmsErrors), results.xmsError, "unknown!");
    const std::string& v = results.xmsVersion;
    std::string version = v.size() > 2 ? v.substr(0, v.size() - 2) + "." + v.substr(v.size() - 2) : "." + v;
    return "v" + version + " [" + DecimalText(results.xmsLargestFree) + "K  (unused: " + DecimalText(results.xmsTotalFree) +
           "K)]";
}

std::string MouseText(const ProbeResults& results, int buttons) {
    return results.mouseType + " " + results.mouseVersion + ", " + results.mouseIrq + " w/" + DecimalText(buttons) + " buttons";
}

}  // namespace ravelton
