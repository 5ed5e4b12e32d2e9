#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/file_io.h"

namespace tonvale {

// A whole file held in memory, read-only: a copy of its bytes, so that they stay as they were read even when the
// file changes while a command runs. Reads are bounds-checked and throw IoError past the end, where a positioned
// read of the file would fail.
class Image {
public:
    // Far above any FullFlash image; a larger file is refused before it is read.
    static constexpr std::int64_t kMaxImageSize = std::int64_t{1} << 30;

    // Reads the whole file. Throws IoError (naming the file) when it is missing, not a regular file, unreadable
    // or larger than kMaxImageSize.
    static Image Load(const std::filesystem::path& path, CommandFiles* command = nullptr);
    // Reads the whole of file, opened from path, of the size it gave; throws IoError like Load.
    static Image Read(InputFile& file, const std::filesystem::path& path);

    // The size of a regular file without reading it; throws IoError like Load.
    static std::int64_t FileSize(const std::filesystem::path& path, CommandFiles* command = nullptr);

    Image(std::vector<std::uint8_t> bytes, std::string name);

    [[nodiscard]] std::int64_t Size() const { return static_cast<std::int64_t>(size_); }
    [[nodiscard]] const std::string& Name() const { return name_; }
    [[nodiscard]] std::span<const std::uint8_t> Bytes() const { return {bytes_.get(), size_}; }

    // count bytes from offset; throws IoError unless all of them lie inside the file. Inline: the searches take
    // a slice at every probe.
    [[nodiscard]] std::span<const std::uint8_t> Slice(std::int64_t offset, std::int64_t count) const {
        if (offset < 0 || count < 0 || offset > Size() || count > Size() - offset) RefuseSlice(offset, count);
        return Bytes().subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
    }
    [[nodiscard]] std::uint8_t At(std::int64_t offset) const { return Slice(offset, 1)[0]; }

private:
    struct Release {
        bool inHugePages = false;
        void operator()(std::uint8_t* bytes) const;
    };
    using Buffer = std::unique_ptr<std::uint8_t[], Release>;

    // Room for size bytes, not zero-filled first: the file's bytes go straight in.
    static Buffer Allocate(std::size_t size);
    [[noreturn]] void RefuseSlice(std::int64_t offset, std::int64_t count) const;
    Image(Buffer bytes, std::size_t size, std::string name);

    Buffer bytes_;
    std::size_t size_;
    std::string name_;
};

// Asks for the huge pages that lie wholly inside [start, start + count) of a fresh allocation; only advice.
void AdviseHugePages(const void* start, std::size_t count);

// Makes room for size items in `items` (which must be empty), held in whole huge pages where the system offers
// them, as an image is: a copy of a whole image in small pages costs a page fault for every 4 KiB written into it.
template <class T>
void ReserveLikeAnImage(std::vector<T>& items, std::size_t size) {
    items.reserve(size);
    AdviseHugePages(items.data(), items.capacity() * sizeof(T));
}

}  // namespace tonvale
