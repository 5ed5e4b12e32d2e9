/*
 * Collects named byte buffers in memory and writes them out as files in one go. Ring, with ready
 * bytes, and File are the two places that add a file, and both push to files_ and numbers_
 * together, so index i means the same file in both. Duplicate and Blank go through Ring, and
 * lookups by number walk the two vectors side by side.
 */
#include "tools/ffgen/ring_set.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "core/number_text.h"

namespace tonvale::ffgen {

std::string RingFileName(std::string_view mask, std::uint8_t num, std::uint8_t id, std::string_view ext) {
    return std::string(mask) + "_" + Hex2(num) + "_" + Hex2(id) + "." + std::string(ext);
}

std::vector<std::uint8_t> RingBytes(std::size_t size, std::uint32_t seed) {
    // The + 1 keeps seeds 0 and 1 apart: this generator replaces a zero seed by 1, so without it
    // both would give the same bytes.
    std::minstd_rand random(seed + 1);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random() >> 7);
    return bytes;
}

RingSet::RingSet(std::string mask) : mask_(std::move(mask)) {}

RingSet& RingSet::Ring(std::uint8_t num, std::uint8_t id, std::string_view ext, std::size_t size) {
    // The seed differs for each pair of number and id: number 2 with id 5 gives 517.
    return Ring(num, id, ext, RingBytes(size, 256u * num + id));
}

RingSet& RingSet::Ring(std::uint8_t num, std::uint8_t id, std::string_view ext, std::vector<std::uint8_t> bytes) {
    files_.push_back({RingFileName(mask_, num, id, ext), std::move(bytes)});
    numbers_.push_back(num);
    return *this;
}

RingSet& RingSet::Duplicate(std::uint8_t num, std::uint8_t id, std::string_view ext, std::uint8_t of) {
    // The bytes are copied into the by-value parameter before push_back can move the elements of
    // files_.
    return Ring(num, id, ext, OfNumber(of).bytes);
}

RingSet& RingSet::Blank(std::uint8_t num, std::uint8_t id) {
    return Ring(num, id, "rit", std::vector<std::uint8_t>{});
}

RingSet& RingSet::File(std::string name, std::vector<std::uint8_t> bytes) {
    files_.push_back({std::move(name), std::move(bytes)});
    // No std::uint8_t equals -1, so OfNumber can never return this file.
    numbers_.push_back(-1);
    return *this;
}

RingSet RingSet::Random(int count, std::size_t minSize, std::size_t maxSize, int dupEvery, std::uint32_t seed,
                        std::string mask) {
    static constexpr std::string_view kExtensions[] = {"srt", "mid", "wav"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> sizes(minSize, maxSize);
    RingSet set(std::move(mask));
    for (int n = 0; n < count; ++n) {
        const auto num = static_cast<std::uint8_t>(n);
        const auto id = static_cast<std::uint8_t>(random());
        const std::string_view ext = kExtensions[n % 3];
        // With dupEvery 3, rings 3, 6 and 9 repeat 2, 5 and 8; ring 0 has none before it.
        if (dupEvery > 0 && n > 0 && n % dupEvery == 0)
            set.Duplicate(num, id, ext, static_cast<std::uint8_t>(n - 1));
        else
            set.Ring(num, id, ext, RingBytes(sizes(random), seed * 257u + static_cast<std::uint32_t>(n)));
    }
    return set;
}

const SetFile& RingSet::OfNumber(std::uint8_t num) const {
    // The first match wins. The reference points into files_, so adding another file can
    // invalidate it.
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (numbers_[i] == num) return files_[i];
    throw std::invalid_argument("ffgen: no ring numbered " + Hex2(num) + " in the set");
}

std::filesystem::path RingSet::PathOf(const std::filesystem::path& folder, std::uint8_t num) const {
    return folder / OfNumber(num).name;
}

void RingSet::WriteTo(const std::filesystem::path& folder) const {
    std::filesystem::create_directories(folder);
    for (const SetFile& file : files_) {
        std::ofstream out(folder / file.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        if (!out) throw std::runtime_error("ffgen: cannot write " + (folder / file.name).string());
    }
}

}  // namespace tonvale::ffgen
