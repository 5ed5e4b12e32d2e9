#include "core/log.h"

namespace tonvale {

void Log::Add(std::string line) {
    lines_.push_back(std::move(line));
    ++revision_;
}

void Log::Replace(std::string_view text) {
    lines_.clear();
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        std::size_t lineEnd = end;
        if (lineEnd > begin && text[lineEnd - 1] == '\r') --lineEnd;
        lines_.emplace_back(text.substr(begin, lineEnd - begin));
        begin = end + 1;
    }
    rewriteRevision_ = ++revision_;
}

void Log::Append(std::string_view more) {
    if (lines_.empty()) lines_.emplace_back();
    lines_.back() += more;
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
