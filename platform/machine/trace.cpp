#include "platform/machine/trace.h"

#include <cstdio>

namespace ravelton::platform {

std::string Trace::Quote(std::string_view text) {
    std::string quoted = "\"";
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            quoted.push_back('\\');
            quoted.push_back(ch);
        } else if (c < 0x20 || c > 0x7E) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            quoted += hex;
        } else {
            quoted.push_back(ch);
        }
    }
    quoted.push_back('"');
    return quoted;
}

}  // namespace ravelton::platform
