#include "core/escaped_text.h"

#include <algorithm>

#include "core/number_text.h"

namespace tonvale {
namespace {

std::string Escape(std::string_view text, bool highBytes) {
    const auto escaped = [highBytes](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || (highBytes && byte > 0x7F);
    };
    // Nearly every text has nothing to escape: the part before the first such byte is copied whole.
    const auto first = std::find_if(text.begin(), text.end(), escaped);
    std::string out(text.begin(), first);
    for (auto it = first; it != text.end(); ++it) {
        if (escaped(*it))
            out += "\\x" + Hex2(static_cast<unsigned char>(*it));
        else
            out += *it;
    }
    return out;
}

}  // namespace

std::string EscapeControls(std::string_view text) {
    return Escape(text, false);
}

std::string EscapeUnprintable(std::string_view text) {
    return Escape(text, true);
}

std::string QuotedExcerpt(std::string_view text) {
    constexpr std::size_t kShown = 60;
    if (text.size() <= kShown) return "'" + Escape(text, true) + "'";
    return "'" + Escape(text.substr(0, kShown), true) + "...' (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace tonvale
