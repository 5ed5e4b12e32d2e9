#include "packer/merge_blocks.h"

#include <algorithm>
#include <string>

#include "core/number_text.h"

namespace tonvale {
namespace {

enum class Mark { None, Merged, Rit };

// Block j joins block i when the two overlap or touch.
bool Joins(const blo& i, const blo& j) {
    const std::int64_t jStart = j.start;
    const std::int64_t jStop = j.stop;
    return (i.start <= jStart || i.start <= jStop + 1) && (i.stop >= jStart - 1 || i.stop >= jStop);
}

// One pass: a block that grew is not compared again with the blocks passed over before it grew.
Mark MergePass(std::vector<blo>& blocks) {
    Mark mark = Mark::None;
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        for (std::size_t j = i + 1; j < blocks.size();) {
            if (!Joins(blocks[i], blocks[j])) {
                ++j;
                continue;
            }
            if (blocks[j].start < blocks[i].start) {
                blocks[i].start = blocks[j].start;
                blocks[i].next = blocks[j].next;
            }
            blocks[i].stop = std::max(blocks[i].stop, blocks[j].stop);
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(j));
            mark = Mark::Merged;
        }
    }
    return mark;
}

// Cuts the table's bytes RIT .. tableEnd - 1 out of every block; a block that spans the table leaves its tail as a
// new block at the end of the list, which the pass reaches later.
Mark ClipPass(std::vector<blo>& blocks, std::int32_t RIT, std::int32_t tableEnd, Mark mark) {
    for (std::size_t j = 0; j < blocks.size();) {
        const blo& block = blocks[j];
        const bool meets =
            (block.start <= RIT || block.start <= tableEnd) && (block.stop >= RIT || block.stop >= tableEnd);
        if (!meets) {
            ++j;
            continue;
        }
        mark = Mark::Rit;
        if (block.start >= RIT) {
            blocks[j].start = blocks[j].next = tableEnd;
        } else {
            if (block.stop > tableEnd)
                blocks.push_back(blo{.start = tableEnd, .stop = block.stop, .next = tableEnd, .data = {}});
            blocks[j].stop = RIT - 1;
        }
        if (blocks[j].start >= blocks[j].stop)
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(j));
        else
            ++j;
    }
    return mark;
}

}  // namespace

void MergeBlocks(std::vector<blo>& BlockList, std::int32_t RIT, std::int32_t NUM, Log& log) {
    // A table of no entries ends where it starts; a negative count would make the clip split its tail forever.
    const std::int32_t tableEnd = RIT + kEntrySize * std::max(NUM, 0);
    const Mark mark = ClipPass(BlockList, RIT, tableEnd, MergePass(BlockList));

    if (mark == Mark::Merged) log.Add("Some blocks intersects. Merged space is:");
    if (mark == Mark::Rit) log.Add("Some block(s) intersect(s) wit RIT. Calculated space is:");
    std::int64_t total = 0;
    for (std::size_t n = 0; n < BlockList.size(); ++n) {
        const blo& block = BlockList[n];
        const std::int64_t size = std::int64_t{block.stop} - block.next + 1;
        log.Add(std::to_string(n + 1) + " :" + Hex6(block.start) + "-" + Hex6(block.stop) +
                " size:" + std::to_string(size) + "b ");
        total += size;
    }
    log.Add("Total space readed: " + std::to_string(total) + "b in " + std::to_string(BlockList.size()) + "blocks");
    log.Add("");
}

}  // namespace tonvale
