#include "packer/ring_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "core/errors.h"
#include "core/image.h"
#include "core/paths.h"

namespace tonvale {
namespace {

std::vector<std::uint8_t> ReadAtMost(const std::string& path, std::size_t limit) {
    errno = 0;
    std::ifstream file(ToPath(path), std::ios::binary);
    if (!file) {
        const int error = errno;
        throw IoError(path, error != 0 ? std::strerror(error) : "cannot be opened for reading");
    }
    std::vector<std::uint8_t> bytes(limit);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
    if (file.bad()) throw IoError(path, "read failed");
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

}  // namespace

const std::vector<std::uint8_t>& RingFiles::Bytes(std::size_t index, const ring& r) {
    const auto found = bytes_.find(index);
    if (found != bytes_.end()) return found->second;
    return bytes_.emplace(index, ReadAtMost(r.name, static_cast<std::size_t>(r.size) + 1)).first->second;
}

std::int64_t RingFileSize(const std::string& path) {
    return Image::FileSize(ToPath(path));
}

}  // namespace tonvale
