#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/file_io.h"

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

}  // namespace tonvale::testing
