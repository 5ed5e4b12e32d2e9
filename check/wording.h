#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tonvale {

// "1 line", "2 lines": a count and its noun, plural unless the count is 1.
[[nodiscard]] inline std::string Counted(long long count, const std::string& noun, const std::string& plural = {}) {
    return std::to_string(count) + " " + (count == 1 ? noun : plural.empty() ? noun + "s" : plural);
}

// The parts one after another with separator between them.
[[nodiscard]] inline std::string Joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

}  // namespace tonvale
