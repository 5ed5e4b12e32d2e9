#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace tonvale::fuzz {

// The process's own folder under the system's temporary folder, made at first use and removed at exit. Its path
// has the same length in every run, so that names tested by their positions from the end behave alike.
[[nodiscard]] const std::filesystem::path& ScratchDir();

// An empty folder of that name in the scratch folder: made, or emptied when it was there.
[[nodiscard]] std::filesystem::path EmptyScratchFolder(std::string_view name);

// Writes bytes as the whole file at path.
void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace tonvale::fuzz
