#include "analysis/option_values.h"

#include <string>

#include "core/errors.h"
#include "core/number_text.h"

namespace tonvale {
namespace {

std::int32_t NotNegative(const std::string& text, const char* why) {
    const std::int32_t value = TextToInt(text);
    if (value < 0) throw ConvertError(text, why);
    return value;
}

}  // namespace

std::int32_t MinRingCount(const Options& options) {
    return NotNegative(options.MinNumRing, "cannot be the least number of rings of a RIT: it is negative");
}

std::int32_t FreeBlockLength(const Options& options) {
    return NotNegative(options.FreeLen, "cannot be the least length of a free block: it is negative");
}

}  // namespace tonvale
