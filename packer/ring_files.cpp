#include "packer/ring_files.h"

#include <algorithm>

#include "core/file_io.h"
#include "core/image.h"
#include "core/paths.h"

namespace tonvale {
namespace {

// Appends up to count bytes of file to out.
void AppendFrom(InputFile& file, std::size_t count, std::vector<std::uint8_t>& out) {
    const std::size_t at = out.size();
    out.resize(at + count);
    out.resize(at + file.Read(out.data() + at, count));
}

}  // namespace

const std::vector<std::uint8_t>& RingFiles::Bytes(std::size_t index, const ring& r) {
    const auto found = bytes_.find(index);
    if (found != bytes_.end()) return found->second;
    InputFile file(ToPath(r.name), command_);
    std::vector<std::uint8_t> bytes;
    AppendFrom(file, static_cast<std::size_t>(r.size) + 1, bytes);
    return bytes_.emplace(index, std::move(bytes)).first->second;
}

std::size_t RingFiles::Open(std::size_t index, const ring& r) {
    if (const auto found = bytes_.find(index); found != bytes_.end()) return found->second.size();
    const InputFile& file = open_.try_emplace(index, ToPath(r.name), command_).first->second;
    return static_cast<std::size_t>(std::clamp<std::int64_t>(file.Size(), 0, r.size + 1));
}

void RingFiles::Take(std::size_t index, const ring& r, std::vector<std::uint8_t>& out) {
    const auto size = static_cast<std::size_t>(r.size);
    if (const auto found = open_.find(index); found != open_.end()) {
        AppendFrom(found->second, size, out);
        open_.erase(found);
        return;
    }
    const std::vector<std::uint8_t>& held = Bytes(index, r);
    out.insert(out.end(), held.begin(), held.begin() + static_cast<std::ptrdiff_t>(std::min(held.size(), size)));
    bytes_.erase(index);
}

std::int64_t RingFileSize(const std::string& path, CommandFiles* command) {
    return Image::FileSize(ToPath(path), command);
}

}  // namespace tonvale
