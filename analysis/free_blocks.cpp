#include "analysis/free_blocks.h"

#include <cstring>
#include <string>

#include "analysis/erased_run.h"
#include "analysis/option_values.h"
#include "core/number_text.h"

namespace tonvale {

std::vector<ByteStretch> SearchFreeBlocks(const Image& image, const Options& options, Log& log, Progress& progress) {
    const std::int64_t size = image.Size();
    const std::int64_t last = size - 1;
    progress.min = 0;
    progress.max = static_cast<int>(size);
    // L is read once: the search takes no input while it runs, so its text cannot change.
    const std::int64_t length = FreeBlockLength(options);

    std::vector<ByteStretch> runs;
    std::int64_t cursor = length;
    while (cursor < last) {
        progress.position = static_cast<int>(cursor);
        const bool erased = image.At(cursor++) == 0xFF;
        if (erased) {
            cursor -= length;
            // The block starts at the first 0xFF from the cursor on, or at the last byte when none comes before.
            const auto ahead = image.Slice(cursor, last - cursor);
            const void* found = std::memchr(ahead.data(), 0xFF, ahead.size());
            const std::int64_t start = found ? cursor + (static_cast<const std::uint8_t*>(found) - ahead.data()) : last;
            const auto count = static_cast<std::int64_t>(ErasedRunLength(image.Slice(start, last - start)));
            if (count > length) {
                log.Add(std::string(";") + Hex6(start) + "-" + Hex6(start + count - 1) + " ;" + std::to_string(count) +
                        " b");
                runs.push_back({start, start + count - 1});
            }
            cursor = start + count + 1;  // just past the byte that ended the count
        }
        cursor += length;
    }
    return runs;
}

}  // namespace tonvale
