#pragma once

// Conversions between numbers and the texts shown in and typed into the
// program. Texts are byte strings; only ASCII digits, letters and signs
// take part, so the code page of the other bytes does not matter.

#include <cstdint>
#include <string>
#include <string_view>

namespace ravelton {

// Decimal digits, "-" in front when negative; no leading blank or zeros.
std::string DecimalText(std::int64_t n);

// At most 15 significant digits, rounded in the 15th, trailing zeros dropped.
// Plain notation when the decimal exponent of the rounded value is -5..11
// (0.00001 .. 999999999999), otherwise mantissa and an "E" exponent with sign
// and at least two digits: "1.23456789012345E+13", "1E-06", "-2.5E+100".
// Fractions below one keep their leading zero ("0.5", "-0.25") so a lone
// "." is never mistaken for punctuation. Zero and negative zero give "0";
// NaN gives "NaN", infinities "Inf" and "-Inf".
std::string RealText(double x);

// n as an unsigned value in upper-case hex without leading zeros.
std::string HexText(std::uint32_t n);
// Exactly `width` hex digits: zero-padded, or only the lowest `width` digits
// when the value needs more. A width of zero or less gives "".
std::string HexText(std::uint32_t n, int width);

// The value of the number at the start of `text` (after blanks and tabs);
// 0 when there is none. Characters after the number are ignored.
//   $hex  %binary  &Hhex  &Xbinary  &Ooctal  &Qoctal  &hex (any other letter)
//   [+|-]digits[.digits][E|D[+|-]digits]   (also ".5", "5.")
// Hex, binary and octal digits are taken while the value still fits in
// 32 unsigned bits (8 hex, 32 binary, 11 octal significant digits); the next
// digit ends the number. Leading zeros are not significant. The value of
// these forms is the unsigned 32-bit value. A decimal number too large for a
// double gives plus or minus infinity; one too small gives zero.
double TextValue(std::string_view text);

// How many characters TextValue used, counting the skipped leading blanks;
// 0 when the text does not begin with a number (a prefix or sign without
// digits, like "$", "&H", "%", "-" or ".", is no number).
int NumberLength(std::string_view text);

// Truncation toward zero, saturating at the int32 (int64) limits; NaN gives 0.
std::int32_t TruncToInt32(double x);
std::int64_t TruncToInt64(double x);

}  // namespace ravelton
