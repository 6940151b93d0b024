#pragma once
#include <cstdint>
#include <string>

namespace ravelton::platform {

// The line being typed at the shell, as far as the keys tell it: characters and Backspace.
// Any other editing key makes it unknown until the next Enter.
class TypedLine {
public:
    void Key(std::uint16_t keyWord);
    void Clear() { text_.clear(), known_ = true; }
    // EXIT in any case, blanks around it allowed.
    bool IsExit() const;
    bool IsLowerCaseExit() const { return known_ && Trimmed() == "exit"; }

private:
    std::string Trimmed() const;
    std::string text_;
    bool known_ = true;
};

inline bool IsEnterKey(std::uint16_t keyWord) { return (keyWord & 0xFF) == 0x0D; }

}  // namespace ravelton::platform
