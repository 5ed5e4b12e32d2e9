#include "core/escaped_text.h"

#include "core/number_text.h"

namespace tonvale {
namespace {

std::string Escape(std::string_view text, bool highBytes) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || (highBytes && byte > 0x7F))
            out += "\\x" + Hex2(byte);
        else
            out += c;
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

}  // namespace tonvale
