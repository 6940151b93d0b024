#include "platform/shell/typed_line.h"

#include <cctype>

namespace ravelton::platform {

void TypedLine::Key(std::uint16_t keyWord) {
    auto ascii = static_cast<std::uint8_t>(keyWord & 0xFF);
    if (IsEnterKey(keyWord)) return Clear();
    if (ascii == 0x08 || ascii == 0x7F) {
        if (!text_.empty()) text_.pop_back();
        return;
    }
    if (ascii == 0x15) return Clear();  // Ctrl+U takes back the whole line
    if (ascii >= 0x20 && ascii < 0x7F) text_.push_back(static_cast<char>(ascii));
    else known_ = false;
}

std::string TypedLine::Trimmed() const {
    std::size_t first = text_.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text_.substr(first, text_.find_last_not_of(' ') - first + 1);
}

bool TypedLine::IsExit() const {
    if (!known_) return false;
    std::string word = Trimmed();
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word == "EXIT";
}

}  // namespace ravelton::platform
