#include "packer/page_split.h"

namespace tonvale {

std::int64_t PiecesAfterSplit(const std::vector<blo>& blocks, std::int32_t MUL) {
    std::int64_t pieces = 0;
    for (const blo& block : blocks)
        pieces += block.next >= block.stop ? 1 : (block.stop - 1) / MUL - block.next / MUL + 1;
    return pieces;
}

void SplitAtPages(std::vector<blo>& blocks, std::int32_t MUL) {
    // The length is read again for every block, so that the records moved to the end are visited too.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].next >= blocks[i].stop) continue;
        const std::int64_t firstPage = blocks[i].next / MUL;
        const std::int64_t lastPage = (blocks[i].stop - 1) / MUL;
        if (firstPage == lastPage) continue;

        const auto added = static_cast<std::size_t>(lastPage - firstPage);
        const std::size_t length = blocks.size();
        const std::int32_t stop = blocks[i].stop;
        blocks.resize(length + added);
        auto pageStart = [&](std::int64_t page) { return static_cast<std::int32_t>(page * MUL); };
        blocks[i].stop = pageStart(firstPage + 1) - 1;
        for (std::size_t j = 1; j <= added; ++j) {
            if (i + 1 != length) blocks[length - 1 + j] = std::move(blocks[i + j]);
            const std::int64_t page = firstPage + static_cast<std::int64_t>(j);
            blocks[i + j] = blo{
                .start = pageStart(page), .stop = j < added ? pageStart(page + 1) - 1 : stop, .next = pageStart(page)};
        }
    }
}

}  // namespace tonvale
