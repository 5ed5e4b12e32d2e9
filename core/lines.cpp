/*
 * Cuts a text into copied lines in one forward scan.
 */
#include "core/lines.h"

namespace tonvale {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        std::size_t lineEnd = end;
        // The guard keeps an empty first line from reading before the text; only one CR is
        // dropped.
        if (lineEnd > begin && text[lineEnd - 1] == '\r') --lineEnd;
        lines.emplace_back(text.substr(begin, lineEnd - begin));
        begin = end + 1;
    }
    return lines;
}

}  // namespace tonvale
