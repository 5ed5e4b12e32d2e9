#include "core/number_text.h"

#include <algorithm>

#include "core/errors.h"

namespace tonvale {
namespace {

// The magnitude of a run of digits that fills the whole text, or nothing when the text is empty, holds another
// character, or exceeds `limit`.
std::optional<std::uint64_t> Digits(std::string_view text, int radix, std::uint64_t limit) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0 || digit >= radix) return std::nullopt;
        value = value * radix + digit;
        // Checking after each digit keeps value within limit before the next multiplication, so
        // with the 32-bit limits used here the 64-bit arithmetic can't overflow.
        if (value > limit) return std::nullopt;
    }
    return value;
}

}  // namespace

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string HexN(std::int64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::uint64_t bits = value < 0 ? static_cast<std::uint32_t>(value) : static_cast<std::uint64_t>(value);
    int count = 1;
    for (std::uint64_t rest = bits >> 4; rest != 0; rest >>= 4) ++count;
    // Zeros as wide as the text, the digits then written over them from the end.
    std::string text(static_cast<std::size_t>(std::max(digits, count)), '0');
    for (auto at = text.end(); bits != 0; bits >>= 4) *--at = kDigits[bits & 0xF];
    return text;
}

std::optional<std::int32_t> TryHexToInt(std::string_view digits) {
    const auto value = Digits(digits, 16, 0xFFFFFFFFu);
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
}

std::int32_t HexToInt(std::string_view digits) {
    if (const auto value = TryHexToInt(digits)) return *value;
    throw ConvertError("$" + std::string(digits));
}

std::optional<std::int32_t> TryTextToInt(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    bool negative = false;
    // Either sign is stepped over; a blank or second sign after it fails in Digits.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    std::string_view rest = text.substr(at);

    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X') || rest.starts_with("0x") ||
        rest.starts_with("0X")) {
        rest.remove_prefix(rest.front() == '0' ? 2 : 1);
        const auto value = Digits(rest, 16, 0xFFFFFFFFu);
        if (!value) return std::nullopt;
        const auto bits = static_cast<std::uint32_t>(*value);
        // Unsigned negation wraps: "-$1" gives 0xFFFFFFFF, which is -1.
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    // The negative range reaches one further, so "-2147483648" passes and "2147483648" does not.
    const auto value = Digits(rest, 10, negative ? 0x80000000u : 0x7FFFFFFFu);
    if (!value) return std::nullopt;
    // Negated in 64 bits, because 2147483648 has no positive 32-bit form.
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(*value)) : static_cast<std::int32_t>(*value);
}

std::int32_t TextToInt(std::string_view text) {
    if (const auto value = TryTextToInt(text)) return *value;
    throw ConvertError(std::string(text));
}

}  // namespace tonvale
