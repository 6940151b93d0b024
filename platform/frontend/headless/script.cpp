#include "platform/frontend/headless/script.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "platform/devices/clock.h"
#include "platform/result/expected.h"
#include "platform/text/printable.h"

namespace ravelton::platform {
namespace {

constexpr std::uint32_t kMaxX = 639;
constexpr std::uint32_t kMaxY = 479;
constexpr std::uint32_t kMaxTicks = 10'000'000;  // about six days: anything longer is a typo

// What is wrong with a line, without the "line N: " in front, when something is.
using Problem = Expected<void, std::string>;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    for (s = TrimLeft(s); !s.empty(); s = TrimLeft(s)) {
        const auto end = std::find_if(s.begin(), s.end(), IsBlank);
        const auto length = static_cast<std::size_t>(end - s.begin());
        words.push_back(s.substr(0, length));
        s.remove_prefix(length);
    }
    return words;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string Quoted(std::string_view word) { return "'" + Printable(word) + "'"; }

Unexpected<std::string> UnexpectedWord(std::string_view word) { return Fail("unexpected " + Quoted(word)); }

// A decimal number without sign, at most max.
Problem ParseNumber(std::string_view word, std::uint32_t max, const char* what, std::uint32_t& out) {
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, out);
    if (word.empty() || stop != end || error != std::errc{} || out > max) {
        return Fail(std::string(what) + " must be a number from 0 to " + std::to_string(max) + ", not " + Quoted(word));
    }
    return {};
}

// "Shift+", "Ctrl+" and "Alt+" in any case and order, then a key name (which may be "+").
Problem ParseStroke(std::string_view word, KeyStroke& stroke) {
    struct ModifierName {
        std::string_view name;
        bool Modifiers::*flag;
    };
    static constexpr ModifierName kModifierNames[] = {
        {"Shift", &Modifiers::shift}, {"Ctrl", &Modifiers::ctrl}, {"Alt", &Modifiers::alt}};
    std::string_view name = word;
    // The '+' that ends a modifier is never the first character nor the last.
    for (auto plus = name.find('+', 1); plus != std::string_view::npos && plus + 1 < name.size(); plus = name.find('+', 1)) {
        const std::string_view prefix = name.substr(0, plus);
        const auto* modifier =
            std::ranges::find_if(kModifierNames, [&](const ModifierName& m) { return SameIgnoringCase(prefix, m.name); });
        if (modifier == std::end(kModifierNames)) {
            return Fail("unknown modifier " + Quoted(prefix) + " in " + Quoted(word));
        }
        if (stroke.mods.*modifier->flag) {
            return Fail("modifier " + Quoted(modifier->name) + " given twice in " + Quoted(word));
        }
        stroke.mods.*modifier->flag = true;
        name.remove_prefix(plus + 1);
    }
    const auto key = KeyByName(name);
    if (!key) return Fail("unknown key " + Quoted(name));
    stroke.key = *key;
    return {};
}

Unexpected<std::string> Needs(std::string_view command, std::string_view what) {
    return Fail(Quoted(command) + " needs " + std::string(what));
}

// Each command gets its own word and the text after it, untouched.
Problem ParseKey(std::string_view command, std::string_view rest, ScriptLine& line) {
    const auto words = Words(rest);
    if (words.empty()) return Needs(command, "a key name");
    if (words.size() > 1) return UnexpectedWord(words[1]);
    KeyStroke stroke{};
    TRY(ParseStroke(words[0], stroke));
    line.keys.push_back(stroke);
    return {};
}

Problem ParseKeyWord(std::string_view command, std::string_view rest, ScriptLine& line) {
    const auto words = Words(rest);
    if (words.empty()) return Needs(command, "a key word in hexadecimal");
    if (words.size() > 1) return UnexpectedWord(words[1]);
    const std::string_view word = words[0];
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, line.keyWord, 16);
    if (word.size() > 4 || stop != end || error != std::errc{})
        return Fail("a key word must be 1 to 4 hexadecimal digits, not " + Quoted(word));
    return {};
}

Problem ParseType(std::string_view command, std::string_view rest, ScriptLine& line) {
    const std::string_view text = rest.empty() ? rest : rest.substr(1);  // the blank after "type"
    if (text.empty()) return Needs(command, "text to type");
    for (const char c : text) {
        const auto stroke = KeyForCharacter(static_cast<unsigned char>(c));
        if (!stroke) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            return Fail(std::string("no key types the character ") + code);
        }
        line.keys.push_back({stroke->first, stroke->second});
    }
    return {};
}

Problem ParseRightButton(std::string_view word, ScriptLine& line) {
    if (!SameIgnoringCase(word, "right")) return UnexpectedWord(word);
    line.right = true;
    return {};
}

Problem ParsePosition(std::string_view x, std::string_view y, ScriptLine& line) {
    std::uint32_t value = 0;
    TRY(ParseNumber(x, kMaxX, "x", value));
    line.x = static_cast<int>(value);
    TRY(ParseNumber(y, kMaxY, "y", value));
    line.y = static_cast<int>(value);
    return {};
}

Problem ParseButtonAt(std::string_view command, std::string_view rest, ScriptLine& line) {
    const auto words = Words(rest);
    if (words.size() < 2) return Needs(command, "x and y");
    if (words.size() > 3) return UnexpectedWord(words[3]);
    TRY(ParsePosition(words[0], words[1], line));
    return words.size() == 3 ? ParseRightButton(words[2], line) : Problem{};
}

Problem ParseRelease(std::string_view, std::string_view rest, ScriptLine& line) {
    const auto words = Words(rest);
    if (words.size() > 1) return UnexpectedWord(words[1]);
    return words.size() == 1 ? ParseRightButton(words[0], line) : Problem{};
}

Problem ParseMove(std::string_view command, std::string_view rest, ScriptLine& line) {
    const auto words = Words(rest);
    if (words.size() < 2) return Needs(command, "x and y");
    if (words.size() > 2) return UnexpectedWord(words[2]);
    return ParsePosition(words[0], words[1], line);
}

Problem ParseWait(std::string_view command, std::string_view rest, ScriptLine& line) {
    const auto words = Words(rest);
    if (words.empty()) return Needs(command, "a number of ticks");
    if (words.size() > 1) return UnexpectedWord(words[1]);
    return ParseNumber(words[0], kMaxTicks, "ticks", line.ticks);
}

Problem ParseShot(std::string_view command, std::string_view rest, ScriptLine& line) {
    const std::string_view path = Trim(rest);
    if (path.empty()) return Needs(command, "a file name");
    constexpr std::string_view kExtension = ".png";
    if (path.size() <= kExtension.size() || !SameIgnoringCase(path.substr(path.size() - kExtension.size()), kExtension)) {
        return Fail("screenshot file " + Quoted(path) + " must end in .png");
    }
    line.path = path;
    return {};
}

// Seconds with up to six decimals, as exact microseconds.
Problem ParseSeconds(std::string_view word, std::int64_t& micros) {
    const auto dot = word.find('.');
    const std::string_view whole = word.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : word.substr(dot + 1);
    std::uint32_t seconds = 0, part = 0;
    const auto problem =
        "seconds must be a number of at most " + std::to_string(kMaxTicks) + " with up to 6 decimals, not " + Quoted(word);
    if (!ParseNumber(whole, kMaxTicks, "seconds", seconds) || fraction.size() > 6 ||
        (dot != std::string_view::npos && (fraction.empty() || !ParseNumber(fraction, 999'999, "seconds", part))))
        return Fail(problem);
    for (std::size_t i = fraction.size(); i < 6; ++i) part *= 10;
    micros = static_cast<std::int64_t>(seconds) * 1'000'000 + part;
    return {};
}

Problem ParseAt(std::string_view command, std::string_view rest, ScriptLine& line) {
    const auto words = Words(rest);
    if (words.size() < 2) return Needs(command, "a step and its time in seconds");
    if (words.size() > 2) return UnexpectedWord(words[2]);
    const char* end = words[0].data() + words[0].size();
    const auto [stop, error] = std::from_chars(words[0].data(), end, line.step);
    if (words[0].empty() || stop != end || error != std::errc{} || line.step == 0)
        return Fail("a step must be a number from 1, not " + Quoted(words[0]));
    return ParseSeconds(words[1], line.micros);
}

Problem ParseShift(std::string_view command, std::string_view rest, ScriptLine& line) {
    const auto words = Words(rest);
    if (words.empty()) return Needs(command, "the shift flags in hexadecimal");
    if (words.size() > 1) return UnexpectedWord(words[1]);
    const char* end = words[0].data() + words[0].size();
    const auto [stop, error] = std::from_chars(words[0].data(), end, line.shiftFlags, 16);
    if (words[0].size() > 2 || stop != end || error != std::errc{})
        return Fail("shift flags must be 1 or 2 hexadecimal digits, not " + Quoted(words[0]));
    return {};
}

Problem ParseClock(std::string_view command, std::string_view rest, ScriptLine& line) {
    const auto words = Words(rest);
    if (words.size() < 2) return Needs(command, "a date and a time, YYYY-MM-DD HH:MM:SS");
    if (words.size() > 2) return UnexpectedWord(words[2]);
    const auto clock = ParseClockText(std::string(words[0]) + " " + std::string(words[1]));
    if (!clock)
        return Fail("expected YYYY-MM-DD HH:MM:SS with up to 6 decimals, not " + Quoted(words[0]) + " " + Quoted(words[1]));
    line.micros = LocalMicrosOf(*clock);
    return {};
}

Problem ParseClose(std::string_view, std::string_view rest, ScriptLine& line) {
    const auto words = Words(rest);
    if (words.empty()) return {};
    if (!SameIgnoringCase(words[0], "ask")) return UnexpectedWord(words[0]);
    line.asks = true;
    return words.size() > 1 ? Problem(UnexpectedWord(words[1])) : Problem{};
}

Problem ParseRefused(std::string_view command, std::string_view rest, ScriptLine& line) {
    const auto words = Words(rest);
    line.refused = true;
    rest = TrimLeft(rest);
    if (!words.empty() && SameIgnoringCase(words[0], "key")) {
        line.kind = ScriptLine::Kind::Key;
        return ParseKey("key", rest.substr(words[0].size()), line);
    }
    if (!words.empty() && SameIgnoringCase(words[0], "keyword")) {
        line.kind = ScriptLine::Kind::KeyWord;
        return ParseKeyWord("keyword", rest.substr(words[0].size()), line);
    }
    return Needs(command, "'key NAME' or 'keyword HHHH'");
}

struct Command {
    std::string_view name;
    ScriptLine::Kind kind;
    Problem (*parse)(std::string_view command, std::string_view rest, ScriptLine& line);
};

constexpr Command kCommands[] = {
    {"key", ScriptLine::Kind::Key, ParseKey},          {"keyword", ScriptLine::Kind::KeyWord, ParseKeyWord},
    {"type", ScriptLine::Kind::Type, ParseType},       {"click", ScriptLine::Kind::Click, ParseButtonAt},
    {"press", ScriptLine::Kind::Press, ParseButtonAt}, {"release", ScriptLine::Kind::Release, ParseRelease},
    {"move", ScriptLine::Kind::Move, ParseMove},       {"wait", ScriptLine::Kind::Wait, ParseWait},
    {"shot", ScriptLine::Kind::Shot, ParseShot},       {"at", ScriptLine::Kind::At, ParseAt},
    {"refused", ScriptLine::Kind::Key, ParseRefused},  {"shift", ScriptLine::Kind::Shift, ParseShift},
    {"close", ScriptLine::Kind::Close, ParseClose},    {"clock", ScriptLine::Kind::Clock, ParseClock},
};

// A line with its line end and leading blanks gone, known not to be blank or a comment.
Problem ParseLine(std::string_view text, ScriptLine& line) {
    const auto wordEnd = std::find_if(text.begin(), text.end(), IsBlank);
    const std::string_view word = text.substr(0, static_cast<std::size_t>(wordEnd - text.begin()));
    const auto* command = std::ranges::find_if(kCommands, [&](const Command& c) { return SameIgnoringCase(word, c.name); });
    if (command == std::end(kCommands)) return Fail("unknown command " + Quoted(word));
    line.kind = command->kind;
    return command->parse(command->name, text.substr(word.size()), line);
}

}  // namespace

Expected<std::vector<ScriptLine>, ScriptError> ParseScript(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // some editors start files with it
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::vector<ScriptLine> lines;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const auto newline = text.find('\n');
        std::string_view raw = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (raw.ends_with('\r')) raw.remove_suffix(1);
        if (raw.size() > kMaxScriptLineBytes) {
            return Fail(ScriptError{lineNumber, "line " + std::to_string(lineNumber) + ": longer than " +
                                                    std::to_string(kMaxScriptLineBytes) + " bytes"});
        }
        const std::string_view content = TrimLeft(raw);
        if (content.empty() || content.front() == '#') continue;
        ScriptLine line;
        line.lineNumber = lineNumber;
        if (auto parsed = ParseLine(content, line); !parsed) {
            return Fail(ScriptError{lineNumber, "line " + std::to_string(lineNumber) + ": " + parsed.error()});
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace ravelton::platform
