#include "core/text_file.h"

#include "core/file_io.h"
#include "core/lines.h"

namespace tonvale {

std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& path, std::int64_t limit,
                                                      CommandFiles* command) {
    if (IsAbsentInput(path)) return std::nullopt;
    const std::string text = ReadFileText(path, limit, command);

    std::vector<std::string> lines = SplitLines(text);
    if (lines.empty()) lines.emplace_back();
    return lines;
}

void WriteTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines, OutputName name,
                   const CommandFiles* command) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    WriteWholeFile(path, bytes, name, command);
}

}  // namespace tonvale
