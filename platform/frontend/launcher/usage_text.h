#pragma once
#include <memory>
#include <string>

namespace CLI {
class Formatter;
}

namespace ravelton::platform {

// Lays out --help for an 80-column terminal: each option's text wrapped beside its name.
std::shared_ptr<CLI::Formatter> HelpFormatter();

// What --help ends with: what the path arguments become, three examples and the keys of the
// main screen.
std::string HelpFooter();

}  // namespace ravelton::platform
