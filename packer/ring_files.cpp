#include "packer/ring_files.h"

#include "core/file_io.h"
#include "core/image.h"
#include "core/paths.h"

namespace tonvale {
namespace {

std::vector<std::uint8_t> ReadAtMost(const std::string& path, std::size_t limit, CommandFiles* command) {
    InputFile file(ToPath(path), command);
    std::vector<std::uint8_t> bytes(limit);
    bytes.resize(file.Read(bytes.data(), limit));
    return bytes;
}

}  // namespace
const std::vector<std::uint8_t>& RingFiles::Bytes(std::size_t index, const ring& r) {
    const auto found = bytes_.find(index);
    if (found != bytes_.end()) return found->second;
    return bytes_.emplace(index, ReadAtMost(r.name, static_cast<std::size_t>(r.size) + 1, command_)).first->second;
}

std::int64_t RingFileSize(const std::string& path, CommandFiles* command) {
    return Image::FileSize(ToPath(path), command);
}

}  // namespace tonvale
