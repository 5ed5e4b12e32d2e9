#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tonvale::fuzz {

// A file that holds one image after another. Images that follow each other differ in a few places, so only the
// pieces that changed are written: writing all of 8 to 16 MiB for every input would cost more than analysing it.
class KeptFile {
public:
    explicit KeptFile(std::filesystem::path path) : path_(std::move(path)) {}

    // Makes the file hold bytes, and nothing else.
    void Hold(std::vector<std::uint8_t> bytes);
    // The memory of the image held before, for the next image to be built in.
    [[nodiscard]] std::vector<std::uint8_t> TakeSpare() { return std::move(spare_); }
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::fstream file_;
    std::vector<std::uint8_t> held_;  // what the file holds
    std::vector<std::uint8_t> spare_;
};

}  // namespace tonvale::fuzz
