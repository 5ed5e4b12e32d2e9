#include "packer/ring_files.h"

#include <algorithm>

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

std::size_t RingFiles::MoveTo(std::vector<std::uint8_t>& out, std::size_t index, const ring& r) {
    const auto size = static_cast<std::size_t>(r.size);
    if (const auto found = bytes_.find(index); found != bytes_.end()) {
        const std::vector<std::uint8_t>& held = found->second;
        out.insert(out.end(), held.begin(), held.begin() + static_cast<std::ptrdiff_t>(std::min(held.size(), size)));
        const std::size_t count = held.size();
        bytes_.erase(found);
        return count;
    }
    InputFile file(ToPath(r.name), command_);
    const std::size_t at = out.size();
    out.resize(at + size);
    const std::size_t got = file.Read(out.data() + at, size);
    out.resize(at + got);
    std::uint8_t past = 0;
    return got == size ? got + file.Read(&past, 1) : got;
}

std::int64_t RingFileSize(const std::string& path, CommandFiles* command) {
    return Image::FileSize(ToPath(path), command);
}

}  // namespace tonvale
