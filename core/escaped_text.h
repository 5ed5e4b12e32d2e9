#pragma once

#include <string>
#include <string_view>

namespace tonvale {

// The text with every control character (0x00 to 0x1F and 0x7F) written as "\xHH", so that it stays on one line
// and shows no raw bytes; all other bytes, UTF-8 included, stay as they are.
[[nodiscard]] std::string EscapeControls(std::string_view text);

// The same, and every byte above 0x7F as "\xHH" too: for quoting text that may be binary.
[[nodiscard]] std::string EscapeUnprintable(std::string_view text);

// A piece of input quoted for a message: in quotes and escaped as EscapeUnprintable; a piece longer than 60 bytes
// shows its first 60, then "..." and its length: "'DEADBEEF...' (1000 bytes)".
[[nodiscard]] std::string QuotedExcerpt(std::string_view text);

}  // namespace tonvale
