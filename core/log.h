#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tonvale {

// The log the commands write: a list of lines with the three operations they use. A saved log is read back
// as a free-blocks file, so what Add and Append take (file names among it) stays on its line: control
// characters are written as "\xHH".
class Log {
public:
    // Adds one line at the end.
    void Add(std::string_view line);
    // Replaces the whole text; line ends (CR LF or LF) inside it separate lines.
    void Replace(std::string_view text);
    // Sets the text to itself followed by more characters, with no line break in between.
    void Append(std::string_view more);

    [[nodiscard]] const std::vector<std::string>& Lines() const { return lines_; }
    // The lines joined by eol, with eol after the last one too; empty when there are no lines.
    [[nodiscard]] std::string Text(std::string_view eol) const;

    // Grows with every change, so a view can tell whether to refresh.
    [[nodiscard]] std::uint64_t Revision() const { return revision_; }
    // The revision of the last Replace or Append: lines before the end may have changed since then.
    [[nodiscard]] std::uint64_t RewriteRevision() const { return rewriteRevision_; }

private:
    std::vector<std::string> lines_;
    std::uint64_t revision_ = 0;
    std::uint64_t rewriteRevision_ = 0;
};

}  // namespace tonvale
