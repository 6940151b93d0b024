#include "disk/disk_errors.h"

#include "app/program.h"

namespace ravelton {
namespace {

struct CodeText {
    std::uint8_t code;
    const char* text;
};

constexpr CodeText kBiosStatus[] = {
    {0x01, "Bad command!"},
    {0x02, "Bad address mark!"},
    {0x03, "Write-protect fault!"},
    {0x04, "Requested sector not found!"},
    {0x08, "DMA failure!"},
    {0x10, "Data error (bad CRC)!"},
    {0x20, "Controller failure!"},
    {0x40, "Seek operation failed!"},
    {0x80, "Attachment failed to respond!"},
};

constexpr CodeText kDosCode[] = {
    {0x00, "|Write-protect error!"},  {0x01, "|Unknown unit!"},         {0x02, "|Drive not ready!"},
    {0x03, "|Unknown command!"},      {0x04, "|Data error (bad CRC)!"}, {0x05, "|Bad request structure length!"},
    {0x06, "|Seek error!"},           {0x07, "|Unknown media type!"},   {0x08, "|Sector not found!"},
    {0x09, "|Printer out of paper!"}, {0x0A, "|Write fault!"},          {0x0B, "|Read fault!"},
    {0x0C, "|General fault!"},
};

template <std::size_t N>
const char* Lookup(const CodeText (&table)[N], std::uint8_t code) {
    for (const CodeText& entry : table)
        if (entry.code == code) return entry.text;
    return "";
}

}  // namespace

std::string DiskErrorText(std::uint8_t biosStatus, std::uint8_t dosCode) {
    return std::string(Lookup(kBiosStatus, biosStatus)) + Lookup(kDosCode, dosCode);
}

void ReportDiskError(Program& program) {
    const RegisterBlock& regs = program.Regs();
    std::string body = DiskErrorText(regs.ah(), regs.al());
    program.Beep();
    program.Alert(3, "||" + body, 1, "OK!");
}

}  // namespace ravelton
