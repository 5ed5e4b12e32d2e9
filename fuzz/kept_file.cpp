/*
 * Mirrors a series of images into one file by comparing each new image with the copy of the last
 * one in 64 KiB pieces. A failed flush closes the stream, so the next call truncates the file and
 * forgets the old copy.
 */
#include "fuzz/kept_file.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tonvale::fuzz {
namespace {

constexpr std::size_t kPiece = 64 << 10;

}  // namespace

void KeptFile::Hold(std::vector<std::uint8_t> bytes) {
    if (!file_.is_open()) {
        std::ofstream(path_, std::ios::binary | std::ios::trunc).flush();
        file_.open(path_, std::ios::binary | std::ios::in | std::ios::out);
        held_.clear();
    }
    if (bytes.size() != held_.size()) std::filesystem::resize_file(path_, bytes.size());
    for (std::size_t at = 0; at < bytes.size() && file_; at += kPiece) {
        const std::size_t count = std::min(kPiece, bytes.size() - at);
        // A piece reaching past the old image's end has nothing to compare with and is written.
        if (at + count <= held_.size() && std::memcmp(bytes.data() + at, held_.data() + at, count) == 0) continue;
        file_.seekp(static_cast<std::streamoff>(at));
        file_.write(reinterpret_cast<const char*>(bytes.data() + at), static_cast<std::streamsize>(count));
    }
    if (!file_.flush()) {
        file_.close();  // the next image is written whole
        throw std::runtime_error("cannot write " + path_.string());
    }
    spare_ = std::move(held_);
    held_ = std::move(bytes);
}

}  // namespace tonvale::fuzz
