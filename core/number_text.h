#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tonvale {

// Upper-case hexadecimal, zero-padded to at least `digits` digits, no prefix. Negative values show
// their 32-bit two's complement, as the platform's formatting does.
[[nodiscard]] std::string HexN(std::int64_t value, int digits);
[[nodiscard]] inline std::string Hex6(std::int64_t value) {
    return HexN(value, 6);
}  // addresses
[[nodiscard]] inline std::string Hex2(std::int64_t value) {
    return HexN(value, 2);
}  // numbers, ids, bytes

// The value of one hexadecimal digit of either case; -1 for any other character.
[[nodiscard]] int HexDigit(char c);

// "$" + digits: one or more hexadecimal digits of either case and nothing else, at most 32 bits
// (values above 0x7FFFFFFF wrap to negative). Throws ConvertError naming "$" + digits.
[[nodiscard]] std::int32_t HexToInt(std::string_view digits);
[[nodiscard]] std::optional<std::int32_t> TryHexToInt(std::string_view digits);

// A whole number as typed: leading blanks, an optional sign, then decimal digits, or hexadecimal digits
// after "$", "x" or "0x"; nothing may follow. Decimal values must fit 32 bits; hexadecimal ones may use all
// 32 bits and wrap. Throws ConvertError naming the text.
[[nodiscard]] std::int32_t TextToInt(std::string_view text);
[[nodiscard]] std::optional<std::int32_t> TryTextToInt(std::string_view text);

}  // namespace tonvale
