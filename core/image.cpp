#include "core/image.h"

#include <algorithm>
#include <new>
#include <string>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include "core/errors.h"
#include "core/file_io.h"
#include "core/number_text.h"
#include "core/paths.h"

namespace tonvale {
namespace {

// Images of a huge page or more are held in whole huge pages where the system offers them (Linux): a fresh buffer of
// small pages costs a page fault for every 4 KiB the read fills, which takes far longer than the read itself.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void Image::Release::operator()(std::uint8_t* bytes) const {
    if (inHugePages)
        ::operator delete (bytes, std::align_val_t{kHugePage});
    else
        ::operator delete(bytes);
}

Image::Buffer Image::Allocate(std::size_t size) {
#ifdef MADV_HUGEPAGE
    if (size >= kHugePage) {
        const std::size_t room = (size + kHugePage - 1) / kHugePage * kHugePage;
        Buffer bytes(static_cast<std::uint8_t*>(::operator new (room, std::align_val_t{kHugePage})), Release{true});
        AdviseHugePages(bytes.get(), room);  // only advice: small pages still work
        return bytes;
    }
#endif
    return Buffer(static_cast<std::uint8_t*>(::operator new(std::max<std::size_t>(size, 1))), Release{false});
}

Image::Image(Buffer bytes, std::size_t size, std::string name)
    : bytes_(std::move(bytes)), size_(size), name_(std::move(name)) {}

Image::Image(std::vector<std::uint8_t> bytes, std::string name)
    : Image(Allocate(bytes.size()), bytes.size(), std::move(name)) {
    std::copy(bytes.begin(), bytes.end(), bytes_.get());
}

std::int64_t Image::FileSize(const std::filesystem::path& path, CommandFiles* command) {
    return InputFile(path, command).Size();
}

Image Image::Load(const std::filesystem::path& path, CommandFiles* command) {
    InputFile file(path, command);
    return Read(file, path);
}

Image Image::Read(InputFile& file, const std::filesystem::path& path) {
    const std::int64_t size = file.Size();
    if (size > kMaxImageSize)
        throw IoError(ToText(path), "holds " + std::to_string(size) + " bytes, more than the " +
                                        std::to_string(kMaxImageSize) + " bytes an image may have");
    Buffer bytes = Allocate(static_cast<std::size_t>(size));
    const std::size_t got = file.Read(bytes.get(), static_cast<std::size_t>(size));
    if (got != static_cast<std::size_t>(size))
        throw IoError(ToText(path), "ended after " + std::to_string(got) + " of its " + std::to_string(size) +
                                        " bytes while it was read");
    return Image(std::move(bytes), static_cast<std::size_t>(size), ToText(path));
}

void Image::RefuseSlice(std::int64_t offset, std::int64_t count) const {
    throw IoError(name_, "read of " + std::to_string(count) + " bytes at offset " + Hex6(offset) +
                             " lies outside the file (" + std::to_string(Size()) + " bytes)");
}

void AdviseHugePages(const void* start, std::size_t count) {
#ifdef MADV_HUGEPAGE
    const auto from = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = (from + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t last = (from + count) / kHugePage * kHugePage;
    if (last > first) (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)start;
    (void)count;
#endif
}

}  // namespace tonvale
