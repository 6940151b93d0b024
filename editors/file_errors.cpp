#include "editors/file_errors.h"

namespace ravelton {
namespace {

struct ErrorText {
    std::uint32_t code;
    const char* text;
};

constexpr ErrorText kTexts[] = {
    {0x01, "Invalid function"},    {0x02, "File not found"},
    {0x03, "Path not found"},      {0x04, "Too many open files"},
    {0x05, "Access denied"},       {0x06, "Invalid handle"},
    {0x0C, "Invalid access code"}, {0x0F, "Invalid drive"},
    {0x12, "No more files"},       {0x13, "Disk is write-protected"},
    {0x15, "Drive not ready"},     {0x1D, "Write fault"},
    {0x1E, "Read fault"},          {0x1F, "General failure"},
    {0x20, "Sharing violation"},   {kFileTooLarge, "File is 4 GB or larger, too big to edit"},
};

}  // namespace

std::string FileErrorText(std::uint32_t code) {
    for (const ErrorText& e : kTexts)
        if (e.code == code) return e.text;
    return "Unknown error";
}

}  // namespace ravelton
