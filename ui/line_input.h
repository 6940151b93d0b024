#pragma once
#include <string>

namespace ravelton {

struct UiContext;

// The one-line entry of every typed value. Reads the prompt, position, length limit, filter
// and initial text from ui.input; lets the user edit until Enter; erases the field and
// returns the text (empty when the user cleared it with Esc or entered nothing).
std::string LineInput(const UiContext& ui);

}  // namespace ravelton
