#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/file_io.h"

namespace tonvale {

// The lines of a text file without their line ends (CR LF or LF), each of any length. A file that ends
// without a line end still gives its last line; an empty file gives one empty line. Nothing when there is no
// file to read (missing, a directory, access refused); IoError when it is not a regular file, holds more than
// limit bytes, or reading it fails.
[[nodiscard]] std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& path,
                                                                    std::int64_t limit,
                                                                    CommandFiles* command = nullptr);

// Writes the lines, each ended by CR LF, as the whole file (see WriteWholeFile).
void WriteTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines,
                   OutputName name = OutputName::Given, const CommandFiles* command = nullptr);

}  // namespace tonvale
