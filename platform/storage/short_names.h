#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ravelton::platform {

// True for a DOS 8.3 name in upper case: 1 to 8 characters, optionally a dot and 1 to 3 more,
// each a letter, digit or one of the marks DOS allows.
bool IsShortName(std::string_view name);

// The DOS name of every host name of one directory: a host name that is a valid 8.3 name once
// upper-cased keeps it; every other (long, several dots, characters DOS refuses or outside
// ASCII, or a case twin of a name already taken) gets a NAME~N.EXT alias. Aliases are handed out
// in byte order of the host names, so the same directory gives the same names every time.
std::vector<std::string> ShortNames(const std::vector<std::string_view>& sortedHostNames);
std::vector<std::string> ShortNames(const std::vector<std::string>& sortedHostNames);

// A name typed by a program, in the form a listing shows it: upper case, without trailing dots.
std::string NormaliseDosName(std::string_view name);

}  // namespace ravelton::platform
