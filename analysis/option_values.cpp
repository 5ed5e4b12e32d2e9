/*
 * Both options go through one helper that parses the text, refuses negatives and names the option
 * in either error.
 */
#include "analysis/option_values.h"

#include <string>

#include "core/errors.h"
#include "core/number_text.h"

namespace tonvale {
namespace {

std::int32_t NotNegative(const std::string& text, const char* option, const char* why) {
    std::int32_t value = 0;
    try {
        value = TextToInt(text);
    } catch (const ConvertError& e) {
        // Rethrown to add the option, which TextToInt is not given.
        throw ConvertError(e, option);
    }
    // Zero passes. The inner error holds the text and reason, the outer one the option.
    if (value < 0) throw ConvertError(ConvertError(text, why), option);
    return value;
}

}  // namespace

std::int32_t MinRingCount(const Options& options) {
    return NotNegative(options.MinNumRing, "MinNumRing",
                       "cannot be the least number of rings of a RIT: it is negative");
}

std::int32_t FreeBlockLength(const Options& options) {
    return NotNegative(options.FreeLen, "FreeLen", "cannot be the least length of a free block: it is negative");
}

}  // namespace tonvale
