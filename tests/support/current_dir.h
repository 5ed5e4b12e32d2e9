#pragma once

#include <filesystem>

namespace tonvale::testing {

// While it lives, the process's current directory is another one; the old one comes back at its end.
class CurrentDir {
public:
    explicit CurrentDir(const std::filesystem::path& path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~CurrentDir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace tonvale::testing
