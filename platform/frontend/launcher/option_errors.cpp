/*
 * Turns an exception of the command-line parser into one line of text for the user.
 * OptionErrorText goes by the exception's class: leftover words are looked up among the arguments,
 * where an unknown option gets a suggestion from NearestName; a value given to a switch is found
 * by its '='; and a count mismatch is told apart as repeated, missing or too many. What fits none
 * of these keeps the parser's own message. No state is kept between calls.
 */
#include "platform/frontend/launcher/option_errors.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace ravelton::platform {
namespace {

constexpr const char* kSeeHelp = "ravelton --help lists the options";

// Edits from one text to the other, a swap of two neighbours counting as one.
std::size_t Distance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i characters of a and the first j of b; row and
    // column 0 stand for the empty prefix.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // "--moues" against "--mouse" ends in a swapped pair, so it costs d[5][5] + 1 = 1
            // where two replacements would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

std::vector<std::string> LongNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options())
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    return names;
}

// The option a message of the parser's is about: it starts "NAME: ".
const CLI::Option* NamedOption(const CLI::App& app, const std::string& what) {
    std::size_t colon = what.find(':');
    return colon == std::string::npos ? nullptr : app.get_option_no_throw(what.substr(0, colon));
}

std::string UnknownOption(const CLI::App& app, const std::string& given) {
    std::string name = given.substr(0, given.find('=', 3));  // the value after its name is left out
    std::string nearest = name.rfind("--", 0) == 0 ? NearestName(name, LongNames(app)) : std::string();
    if (nearest.empty()) return "unknown option " + name + "; " + kSeeHelp;
    return "unknown option " + name + "; did you mean " + nearest + "? (" + kSeeHelp + ")";
}

}  // namespace

std::string NearestName(const std::string& given, const std::vector<std::string>& known) {
    std::vector<std::string> started;
    // At 3 characters or fewer, as in "--f", a prefix says too little and only the distance
    // counts.
    for (const std::string& name : known)
        if (given.size() > 3 && name.rfind(given, 0) == 0) started.push_back(name);
    // "--fin" starts both --find and --final-shot, so the prefix does not settle it; the distance
    // then picks --find, one edit away.
    if (started.size() == 1) return started.front();
    // A slip of one key in a short name, of two in a longer one.
    const std::size_t allowed = given.size() < 8 ? 1 : 2;
    std::string best;
    std::size_t bestDistance = allowed + 1;
    // The strict comparison leaves best empty when no name is within the allowance, and gives a
    // tie to the earlier name.
    for (const std::string& name : known)
        if (std::size_t d = Distance(given, name); d < bestDistance) best = name, bestDistance = d;
    return best;
}

std::string OptionErrorText(const CLI::App& app, const CLI::Error& error, const std::vector<std::string>& arguments) {
    const std::string what = error.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        // The first one as given; the parser read the words from the end.
        std::vector<std::string> extras = app.remaining();
        for (const std::string& argument : arguments)
            if (std::find(extras.begin(), extras.end(), argument) != extras.end())
                return argument.rfind('-', 0) == 0 ? UnknownOption(app, argument)
                                                   : "unexpected argument '" + argument + "'; " + kSeeHelp;
        return std::string("unexpected arguments; ") + kSeeHelp;
    }
    if (dynamic_cast<const CLI::ConversionError*>(&error)) {
        // Only the switches convert what they are given: one given a value ("--read-only=maybe").
        for (const std::string& argument : arguments)
            if (std::size_t eq = argument.find('='); eq != std::string::npos && argument.rfind("--", 0) == 0)
                if (const CLI::Option* option = app.get_option_no_throw(argument.substr(0, eq)))
                    return option->get_name() + " is a switch and takes no value, not '" + argument.substr(eq + 1) + "'";
    }
    const CLI::Option* option = NamedOption(app, what);
    if (!option) return what;
    const std::string name = option->get_name();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        // Counts "--dos 6.22" and "--dos=6.22" alike; the '=' in the prefix keeps --mouse-type=bus
        // from counting as --mouse.
        std::size_t given = std::count_if(arguments.begin(), arguments.end(),
                                          [&](const std::string& a) { return a == name || a.rfind(name + "=", 0) == 0; });
        if (given > 1) return name + " is given " + std::to_string(given) + " times; it is taken once";
        // The type name is the placeholder set at registration, so --script alone reads "--script
        // needs a value (FILE)".
        std::string value = option->get_type_name();
        if (what.find(" missing") != std::string::npos)
            return name + " needs a value" + (value.empty() ? std::string() : " (" + value + ")");
        return name + " takes one value, no more";
    }
    return what;
}

}  // namespace ravelton::platform
