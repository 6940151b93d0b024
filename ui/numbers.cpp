#include "ui/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace ravelton {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Own classification instead of <cctype>: the texts are code page 437 bytes,
// and the C library's answers would depend on the locale and on char signedness.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The value of c as a digit in `base`, or -1.
int DigitValue(char c, int base) {
    int d = -1;
    if (IsDigit(c)) {
        d = c - '0';
    } else if (Upper(c) >= 'A' && Upper(c) <= 'F') {
        d = Upper(c) - 'A' + 10;
    }
    return d < base ? d : -1;
}

struct Parsed {
    double value = 0;
    std::size_t length = 0;  // 0: no number
};

// Digits after a "$", "%" or "&" prefix, starting at `pos`.
Parsed ParseBased(std::string_view text, std::size_t pos, int base) {
    std::uint64_t value = 0;
    std::size_t i = pos;
    for (; i < text.size(); ++i) {
        const int d = DigitValue(text[i], base);
        if (d < 0) break;
        const std::uint64_t next = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (next > std::numeric_limits<std::uint32_t>::max()) break;  // the digit would not fit
        value = next;
    }
    if (i == pos) return {};
    return {static_cast<double>(value), i};
}

Parsed ParseDecimal(std::string_view text, std::size_t pos) {
    std::size_t i = pos;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Collected as "int.frac" + "e" + exponent so from_chars, which knows
    // neither a leading "+" nor "D", gets a correctly rounded value.
    std::string mantissa;
    std::size_t intDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++intDigits) mantissa += text[i];
    std::size_t fracDigits = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += '.';
        for (; i < text.size() && IsDigit(text[i]); ++i, ++fracDigits) mantissa += text[i];
    }
    if (intDigits + fracDigits == 0) return {};

    long long exponent = 0;
    std::string exponentText;
    if (i < text.size() && (Upper(text[i]) == 'E' || Upper(text[i]) == 'D')) {
        std::size_t j = i + 1;
        bool exponentNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            exponentNegative = text[j] == '-';
            ++j;
        }
        if (j < text.size() && IsDigit(text[j])) {  // otherwise the letter is not ours
            exponentText = exponentNegative ? "e-" : "e";
            for (; j < text.size() && IsDigit(text[j]); ++j) {
                exponentText += text[j];
                if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[j] - '0');
            }
            if (exponentNegative) exponent = -exponent;
            i = j;
        }
    }

    const std::string number = mantissa + exponentText;
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: decide by the decimal exponent of the first
        // non-zero digit.
        const std::size_t first = mantissa.find_first_not_of("0.");
        long long magnitude = exponent;
        if (first < intDigits) {
            magnitude += static_cast<long long>(intDigits - first - 1);
        } else {
            magnitude -= static_cast<long long>(first - intDigits);  // the "." sits at intDigits
        }
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return {negative ? -value : value, i};
}

Parsed ParseNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos == text.size()) return {};
    switch (text[pos]) {
        case '$': return ParseBased(text, pos + 1, 16);
        case '%': return ParseBased(text, pos + 1, 2);
        case '&': {
            if (pos + 1 >= text.size()) return {};
            switch (Upper(text[pos + 1])) {
                case 'H': return ParseBased(text, pos + 2, 16);
                case 'X': return ParseBased(text, pos + 2, 2);
                case 'O':
                case 'Q': return ParseBased(text, pos + 2, 8);
                default: return ParseBased(text, pos + 1, 16);
            }
        }
        default: return ParseDecimal(text, pos);
    }
}

}  // namespace

std::string DecimalText(std::int64_t n) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    return std::string(buffer, result.ptr);
}

std::string RealText(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Inf" : "Inf";
    if (x == 0) return "0";  // also negative zero

    // d.dddddddddddddde±x: 15 significant digits, correctly rounded, and
    // independent of the C locale's decimal point.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific, 14);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t ePos = scientific.find('e');
    std::string digits;
    digits += scientific[0];
    digits += scientific.substr(2, ePos - 2);
    int exponent = 0;
    const std::string_view exponentText = scientific.substr(ePos + 1);
    const bool exponentNegative = exponentText[0] == '-';
    for (const char c : exponentText.substr(1)) exponent = exponent * 10 + (c - '0');
    if (exponentNegative) exponent = -exponent;
    digits.erase(digits.find_last_not_of('0') + 1);

    std::string text = x < 0 ? "-" : "";
    if (exponent >= -5 && exponent <= 11) {
        if (exponent < 0) {
            text += "0.";
            text.append(static_cast<std::size_t>(-exponent - 1), '0');
            text += digits;
        } else {
            const auto intLength = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= intLength) {
                text += digits;
                text.append(intLength - digits.size(), '0');
            } else {
                text += digits.substr(0, intLength);
                text += '.';
                text += digits.substr(intLength);
            }
        }
    } else {
        text += digits[0];
        if (digits.size() > 1) {
            text += '.';
            text += digits.substr(1);
        }
        text += exponent < 0 ? "E-" : "E+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) text += '0';
        text += std::to_string(magnitude);
    }
    return text;
}

std::string HexText(std::uint32_t n) {
    std::string text;
    do {
        text.insert(text.begin(), kHexDigits[n & 0xF]);
        n >>= 4;
    } while (n != 0);
    return text;
}

std::string HexText(std::uint32_t n, int width) {
    if (width <= 0) return "";
    std::string text(static_cast<std::size_t>(width), '0');
    for (auto it = text.rbegin(); it != text.rend() && n != 0; ++it) {
        *it = kHexDigits[n & 0xF];
        n >>= 4;
    }
    return text;
}

double TextValue(std::string_view text) { return ParseNumber(text).value; }

int NumberLength(std::string_view text) {
    const std::size_t length = ParseNumber(text).length;
    constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<int>::max());
    return static_cast<int>(length < kMax ? length : kMax);
}

std::int32_t TruncToInt32(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);  // the conversion truncates toward zero
}

std::int64_t TruncToInt64(double x) {
    if (std::isnan(x)) return 0;
    // 2^63 is the first double past the largest int64.
    if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

}  // namespace ravelton
