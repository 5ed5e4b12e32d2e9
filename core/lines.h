#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tonvale {

// The lines of a text: each ends at LF, at CR LF, or at the text's end; a text that ends with a line end has no
// empty line behind it, and an empty text has no lines.
[[nodiscard]] std::vector<std::string> SplitLines(std::string_view text);

}  // namespace tonvale
