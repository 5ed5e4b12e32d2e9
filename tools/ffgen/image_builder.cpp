#include "tools/ffgen/image_builder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

namespace tonvale::ffgen {

ImageBuilder::ImageBuilder(std::int64_t size, std::uint8_t fill) : bytes_(static_cast<std::size_t>(size), fill) {}

ImageBuilder& ImageBuilder::Fill(std::uint8_t value) {
    std::fill(bytes_.begin(), bytes_.end(), value);
    return *this;
}

ImageBuilder& ImageBuilder::Signature(std::int64_t chunk, std::string_view model) {
    Text(chunk * kChunkSize + kSignatureOffset, "SIEMENS");
    return Text(chunk * kChunkSize + kModelOffset, model.substr(0, 4));
}

ImageBuilder& ImageBuilder::Bytes(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    if (offset < 0 || offset + static_cast<std::int64_t>(bytes.size()) > Size())
        throw std::out_of_range("ffgen: " + std::to_string(bytes.size()) + " bytes at " + std::to_string(offset) +
                                " do not fit an image of " + std::to_string(Size()) + " bytes");
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + offset);
    return *this;
}

ImageBuilder& ImageBuilder::Bytes(std::int64_t offset, std::initializer_list<std::uint8_t> bytes) {
    return Bytes(offset, std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

ImageBuilder& ImageBuilder::Text(std::int64_t offset, std::string_view text) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return Bytes(offset, bytes);
}

ImageBuilder& ImageBuilder::Run(std::int64_t offset, std::int64_t count, std::uint8_t value) {
    return Bytes(offset, std::vector<std::uint8_t>(static_cast<std::size_t>(count), value));
}

void ImageBuilder::WriteTo(const std::filesystem::path& path) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    if (!file) throw std::runtime_error("ffgen: cannot write " + path.string());
}

}  // namespace tonvale::ffgen
