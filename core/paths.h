#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tonvale {

// Texts in the core are UTF-8 byte strings; these convert at the file system's edge.
[[nodiscard]] std::filesystem::path ToPath(std::string_view text);
[[nodiscard]] std::string ToText(const std::filesystem::path& path);

// The native separator, which the program's own messages and file names use between folder and name.
inline constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);

// Whether two names, or the same parts of two paths, name the same file to the system: without regard to case on
// Windows, as its file systems take names, and byte for byte elsewhere.
[[nodiscard]] bool SameFileName(std::string_view a, std::string_view b);

// folder + separator + name, as text.
[[nodiscard]] std::string JoinPath(std::string_view folder, std::string_view name);

// The process's current directory as text.
[[nodiscard]] std::string CurrentDirText();

}  // namespace tonvale
