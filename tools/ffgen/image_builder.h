#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace tonvale::ffgen {

inline constexpr std::int64_t kChunkSize = 0x100000;
inline constexpr std::int64_t kSignatureOffset = 0x7FF80;  // within a chunk
inline constexpr std::int64_t kModelOffset = 0x7FF70;      // within a chunk, 16 bytes before the signature

// Builds synthetic FullFlash images byte by byte: a size, a fill, a signature and whatever bytes a case needs.
class ImageBuilder {
public:
    explicit ImageBuilder(std::int64_t size = 8'000'000, std::uint8_t fill = 0xFF);

    ImageBuilder& Fill(std::uint8_t value);
    // "SIEMENS" at the signature place of a chunk, and the model bytes 16 bytes in front of it.
    ImageBuilder& Signature(std::int64_t chunk = 0, std::string_view model = "C65 ");
    ImageBuilder& Bytes(std::int64_t offset, std::span<const std::uint8_t> bytes);
    ImageBuilder& Bytes(std::int64_t offset, std::initializer_list<std::uint8_t> bytes);
    ImageBuilder& Text(std::int64_t offset, std::string_view text);
    // count bytes of one value from offset on.
    ImageBuilder& Run(std::int64_t offset, std::int64_t count, std::uint8_t value);

    [[nodiscard]] std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
    [[nodiscard]] const std::vector<std::uint8_t>& Build() const { return bytes_; }
    void WriteTo(const std::filesystem::path& path) const;

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tonvale::ffgen
