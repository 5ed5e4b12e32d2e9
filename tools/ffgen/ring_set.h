#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tonvale::ffgen {

// A ring file's name as extraction writes it: MASK_NN_II.ext, NN and II as two upper-case hex digits.
[[nodiscard]] std::string RingFileName(std::string_view mask, std::uint8_t num, std::uint8_t id, std::string_view ext);

// size bytes that depend on seed, so that rings of different seeds differ (also when their sizes are equal).
[[nodiscard]] std::vector<std::uint8_t> RingBytes(std::size_t size, std::uint32_t seed);

// One file of a set: its name within the folder and its bytes.
struct SetFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Builds a folder of ring files for packing: rings of given sizes or contents, duplicates, blanks and any
// other files a case needs, written in the order they were added.
class RingSet {
public:
    explicit RingSet(std::string mask = "C65");

    // A ring of size bytes of its own (seeded by number and id).
    RingSet& Ring(std::uint8_t num, std::uint8_t id, std::string_view ext, std::size_t size);
    // A ring with the given bytes.
    RingSet& Ring(std::uint8_t num, std::uint8_t id, std::string_view ext, std::vector<std::uint8_t> bytes);
    // A ring with the same bytes as the ring of number `of` added before.
    RingSet& Duplicate(std::uint8_t num, std::uint8_t id, std::string_view ext, std::uint8_t of);
    // A blank index: an empty ".rit" file.
    RingSet& Blank(std::uint8_t num, std::uint8_t id = 0);
    // Any other file, by its name within the folder.
    RingSet& File(std::string name, std::vector<std::uint8_t> bytes);

    // count rings numbered from 0 with sizes spread from minSize to maxSize and extensions taking turns among
    // srt, mid and wav; every dupEvery-th ring (when dupEvery > 0) repeats the bytes of the ring before it.
    static RingSet Random(int count, std::size_t minSize, std::size_t maxSize, int dupEvery, std::uint32_t seed,
                          std::string mask = "C65");

    [[nodiscard]] const std::string& Mask() const { return mask_; }
    [[nodiscard]] const std::vector<SetFile>& Files() const { return files_; }
    // The path of the ring of number num within folder (the first one added of that number).
    [[nodiscard]] std::filesystem::path PathOf(const std::filesystem::path& folder, std::uint8_t num) const;

    // Writes every file into folder, which is made when missing.
    void WriteTo(const std::filesystem::path& folder) const;

private:
    const SetFile& OfNumber(std::uint8_t num) const;

    std::string mask_;
    std::vector<SetFile> files_;
    std::vector<int> numbers_;  // the ring number of each file, -1 for other files
};

}  // namespace tonvale::ffgen
