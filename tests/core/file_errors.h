#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/paths.h"

namespace tonvale::testing {

// The message of the IoError a whole read of path ends in, or "read".
inline std::string ReadError(const std::filesystem::path& path) {
    try {
        (void)ReadFileText(path, 1 << 20);
    } catch (const IoError& e) {
        return e.what();
    }
    return "read";
}

// The message of the IoError writing bytes as the whole of path ends in, or "written".
inline std::string WriteError(const std::filesystem::path& path, std::string_view bytes) {
    try {
        WriteWholeFile(path, bytes);
    } catch (const IoError& e) {
        return e.what();
    }
    return "written";
}

// The names of a folder's entries, sorted.
inline std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(ToText(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tonvale::testing
