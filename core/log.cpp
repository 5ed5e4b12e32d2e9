/*
 * Keeps the log's lines and counts changes, so that a reader can tell added lines from rewritten
 * ones.
 */
#include "core/log.h"

#include "core/escaped_text.h"
#include "core/lines.h"

namespace tonvale {

void Log::Add(std::string_view line) {
    lines_.push_back(EscapeControls(line));
    ++revision_;
}

void Log::Replace(std::string_view text) {
    lines_ = SplitLines(text);
    // Both counters meet here; a later Add raises only revision_.
    rewriteRevision_ = ++revision_;
}

void Log::Append(std::string_view more) {
    // back() needs a line to extend.
    if (lines_.empty()) lines_.emplace_back();
    lines_.back() += EscapeControls(more);
    rewriteRevision_ = ++revision_;
}

std::string Log::Text(std::string_view eol) const {
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        text += eol;
    }
    return text;
}

}  // namespace tonvale
