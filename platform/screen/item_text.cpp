#include "platform/screen/item_text.h"

#include <cctype>

namespace ravelton::platform {

MarkedText ParseMarkedText(std::string_view text) {
    MarkedText result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            result.shown.push_back(text[++i]);
        } else if (c == '_' && i + 1 < text.size() && result.hotIndex < 0) {
            result.hotIndex = static_cast<int>(result.shown.size());
            result.hotLetter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
        } else {
            result.shown.push_back(c);
        }
    }
    return result;
}

std::vector<std::string> SplitBars(std::string_view text) {
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            pieces.back().push_back(text[i]);
            pieces.back().push_back(text[++i]);
        } else if (text[i] == '|') {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(text[i]);
        }
    }
    return pieces;
}

std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace ravelton::platform
