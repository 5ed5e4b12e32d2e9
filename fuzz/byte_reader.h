#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tonvale::fuzz {

// Takes an input apart from its front: fixed-width fields first, the rest as bytes. A field past the input's end
// reads as zeros, so that every input, the empty one too, is a valid recipe.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t Byte() {
        if (bytes_.empty()) return 0;
        const std::uint8_t value = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return value;
    }
    // count bytes (at most 8), low byte first.
    std::uint64_t Number(int count) {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) value |= std::uint64_t{Byte()} << (8 * i);
        return value;
    }
    [[nodiscard]] std::span<const std::uint8_t> Rest() const { return bytes_; }
    [[nodiscard]] std::string_view RestText() const {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }

private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace tonvale::fuzz
