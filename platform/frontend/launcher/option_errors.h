#pragma once
#include <string>
#include <vector>

namespace CLI {
class App;
class Error;
}  // namespace CLI

namespace ravelton::platform {

// The command-line parser's refusal in the launcher's own words: what is wrong with which option,
// an unknown one with the nearest known name and a pointer to --help. `arguments` as given.
std::string OptionErrorText(const CLI::App& app, const CLI::Error& error, const std::vector<std::string>& arguments);

// The name in `known` that `given` is most likely a slip of the fingers for (letters swapped,
// missing, extra or wrong, or the start of just one name), or empty when none is that near.
std::string NearestName(const std::string& given, const std::vector<std::string>& known);

}  // namespace ravelton::platform
