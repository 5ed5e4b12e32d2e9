#include "core/image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "core/errors.h"
#include "core/number_text.h"
#include "core/paths.h"

namespace tonvale {
namespace {

// Opens a file for reading, or throws IoError with the reason the platform gives.
std::ifstream OpenForReading(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw IoError(ToText(path), "is a directory, not a file");
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const int error = errno;
        throw IoError(ToText(path), error != 0 ? std::strerror(error) : "cannot be opened for reading");
    }
    return file;
}

}  // namespace

Image::Image(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size, std::string name)
    : bytes_(std::move(bytes)), size_(size), name_(std::move(name)) {}

Image::Image(std::vector<std::uint8_t> bytes, std::string name)
    : Image(std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size()), bytes.size(), std::move(name)) {
    std::copy(bytes.begin(), bytes.end(), bytes_.get());
}

std::int64_t Image::FileSize(const std::filesystem::path& path) {
    std::ifstream file = OpenForReading(path);
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0) throw IoError(ToText(path), "cannot tell its size");
    return size;
}

Image Image::Load(const std::filesystem::path& path) {
    std::ifstream file = OpenForReading(path);
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0) throw IoError(ToText(path), "cannot tell its size");
    file.seekg(0);
    auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
    file.read(reinterpret_cast<char*>(bytes.get()), size);
    if (file.gcount() != size) throw IoError(ToText(path), "read failed");
    return Image(std::move(bytes), static_cast<std::size_t>(size), ToText(path));
}

std::span<const std::uint8_t> Image::Slice(std::int64_t offset, std::int64_t count) const {
    if (offset < 0 || count < 0 || offset > Size() || count > Size() - offset)
        throw IoError(name_, "read of " + std::to_string(count) + " bytes at offset " + Hex6(offset) +
                                 " lies outside the file (" + std::to_string(Size()) + " bytes)");
    return Bytes().subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
}

}  // namespace tonvale
