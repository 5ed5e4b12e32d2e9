#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonvale {

// The lines of a text file without their line ends (CR LF or LF), each of any length. A file that ends
// without a line end still gives its last line; an empty file gives one empty line. Nothing when the file
// cannot be opened (missing, a directory, access refused); IoError when reading it fails.
[[nodiscard]] std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& path);

// Writes the lines, each ended by CR LF, replacing the file as a whole (see ReplaceFile).
void WriteTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines);

// Writes bytes to a temporary file beside path and renames it into place, so that a failure leaves the old
// file as it was and never a half-written one. Throws IoError naming path.
void ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tonvale
