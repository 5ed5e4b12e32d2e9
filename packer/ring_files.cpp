#include "packer/ring_files.h"

#include <algorithm>

#include "core/file_io.h"
#include "core/image.h"
#include "core/paths.h"

namespace tonvale {
namespace {

// Appends the bytes of the ring file, at most one past its collected size, to out; returns how many.
std::size_t AppendFile(const ring& r, CommandFiles* command, std::vector<std::uint8_t>& out) {
    InputFile file(ToPath(r.name), command);
    const std::size_t at = out.size();
    const std::size_t limit = static_cast<std::size_t>(r.size) + 1;
    out.resize(at + limit);
    out.resize(at + file.Read(out.data() + at, limit));
    return out.size() - at;
}

}  // namespace

const std::vector<std::uint8_t>& RingFiles::Bytes(std::size_t index, const ring& r) {
    const auto found = bytes_.find(index);
    if (found != bytes_.end()) return found->second;
    std::vector<std::uint8_t> bytes;
    AppendFile(r, command_, bytes);
    return bytes_.emplace(index, std::move(bytes)).first->second;
}

std::size_t RingFiles::MoveTo(std::vector<std::uint8_t>& out, std::size_t index, const ring& r) {
    const auto size = static_cast<std::size_t>(r.size);
    const auto found = bytes_.find(index);
    if (found == bytes_.end()) {
        const std::size_t count = AppendFile(r, command_, out);
        if (count > size) out.pop_back();  // the byte that tells that the file grew is no ring byte
        return count;
    }
    const std::vector<std::uint8_t>& held = found->second;
    const std::size_t count = held.size();
    out.insert(out.end(), held.begin(), held.begin() + static_cast<std::ptrdiff_t>(std::min(count, size)));
    bytes_.erase(found);
    return count;
}

std::int64_t RingFileSize(const std::string& path, CommandFiles* command) {
    return Image::FileSize(ToPath(path), command);
}

}  // namespace tonvale
