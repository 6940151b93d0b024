#pragma once
#include <functional>
#include <string>
#include <vector>

namespace ravelton::platform {

// The environment the user's shell starts with: the DOS environment the program passes, as
// data, plus what a shell on the host needs. DOS names are upper case; a DOS variable with a
// name that would make the shell or the host's loader run something (ENV, BASH_ENV, PS1,
// PROMPT, LD_..., and the like) or one the host sets (HOME, PATH, TERM, ...) is left out.
// hostValue gives the host's own value of a variable, or nullptr.
std::vector<std::string> ShellEnvironment(const std::vector<std::string>& dosEntries, const std::string& shell,
                                          const std::function<const char*(const char*)>& hostValue);

}  // namespace ravelton::platform
