#include "packer/merge_blocks.h"

#include <algorithm>
#include <numeric>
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

// Block i takes in block j.
void Take(blo& i, const blo& j) {
    if (j.start < i.start) {
        i.start = j.start;
        i.next = j.next;
    }
    i.stop = std::max(i.stop, j.stop);
}

// One pass over the blocks at `members`, in their order: a block that grew is not compared again with the blocks
// passed over before it grew. Joined blocks are marked in `removed`, and `members` keeps the others.
bool MergePass(std::vector<blo>& blocks, std::vector<std::size_t>& members, std::vector<bool>& removed) {
    bool joined = false;
    for (std::size_t a = 0; a + 1 < members.size(); ++a) {
        if (removed[members[a]]) continue;
        blo& i = blocks[members[a]];
        for (std::size_t b = a + 1; b < members.size(); ++b) {
            const blo& j = blocks[members[b]];
            if (removed[members[b]] || !Joins(i, j)) continue;
            Take(i, j);
            removed[members[b]] = true;
            joined = true;
        }
    }
    std::erase_if(members, [&removed](std::size_t m) { return removed[m]; });
    return joined;
}

// The same pass over blocks that share no byte (they may touch), in O(n log n). The blocks a block has taken in
// make one span of neighbours in address order, so only the blocks next to that span on either side can join it;
// the scan of the pass reaches the one of them that comes first in the list, unless the scan has passed it.
bool TouchingPass(std::vector<blo>& blocks, std::vector<std::size_t>& members, std::vector<bool>& removed) {
    const std::size_t count = members.size();
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> byStart(count);  // positions in members, in address order
    std::iota(byStart.begin(), byStart.end(), std::size_t{0});
    std::sort(byStart.begin(), byStart.end(),
              [&](std::size_t a, std::size_t b) { return blocks[members[a]].start < blocks[members[b]].start; });
    std::vector<std::size_t> place(count);  // where each position stands in byStart
    for (std::size_t q = 0; q < count; ++q) place[byStart[q]] = q;
    std::vector<std::size_t> left(count);  // the neighbours in byStart that are still in the list
    std::vector<std::size_t> right(count);
    for (std::size_t q = 0; q < count; ++q) {
        left[q] = q == 0 ? kNone : q - 1;
        right[q] = q + 1 == count ? kNone : q + 1;
    }
    bool joined = false;
    for (std::size_t a = 0; a < count; ++a) {
        if (removed[members[a]]) continue;
        blo& i = blocks[members[a]];
        const std::size_t q = place[a];
        for (std::size_t scanned = a;;) {
            // The neighbour that the scan meets next and that joins the block as it is now.
            std::size_t next = kNone;
            for (const std::size_t side : {left[q], right[q]}) {
                if (side == kNone) continue;
                const std::size_t b = byStart[side];
                if (b > scanned && b < next && Joins(i, blocks[members[b]])) next = b;
            }
            if (next == kNone) break;
            Take(i, blocks[members[next]]);
            removed[members[next]] = true;
            joined = true;
            scanned = next;
            const std::size_t gone = place[next];
            if (left[gone] != kNone) right[left[gone]] = right[gone];
            if (right[gone] != kNone) left[right[gone]] = left[gone];
        }
    }
    std::erase_if(members, [&removed](std::size_t m) { return removed[m]; });
    return joined;
}

// Blocks that a pass may join, in list order; apart when no two of them share a byte.
struct Group {
    std::vector<std::size_t> members;
    bool apart = true;
};

// The blocks in groups that no pass can join across. Blocks only grow within the span of the blocks that touch
// one another, so a group is a run of touching blocks in address order, and two groups are at least one byte
// apart. A block that ends before it starts joins by other rules: then the whole list is one group.
std::vector<Group> Groups(const std::vector<blo>& blocks) {
    std::vector<std::size_t> byStart(blocks.size());
    std::iota(byStart.begin(), byStart.end(), std::size_t{0});
    if (std::any_of(blocks.begin(), blocks.end(), [](const blo& b) { return b.start > b.stop; }))
        return {Group{.members = byStart, .apart = false}};
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&blocks](std::size_t a, std::size_t b) { return blocks[a].start < blocks[b].start; });
    std::vector<Group> groups;
    // The run byStart[from .. to - 1]; a block alone can join nothing, so only runs of two or more become groups.
    const auto close = [&](std::size_t from, std::size_t to, bool apart) {
        if (to - from < 2) return;
        Group group{.members = {byStart.begin() + static_cast<std::ptrdiff_t>(from),
                                byStart.begin() + static_cast<std::ptrdiff_t>(to)},
                    .apart = apart};
        std::sort(group.members.begin(), group.members.end());
        groups.push_back(std::move(group));
    };
    std::size_t from = 0;
    bool apart = true;
    std::int64_t reach = 0;
    for (std::size_t k = 0; k < byStart.size(); ++k) {
        const blo& block = blocks[byStart[k]];
        if (k == 0 || block.start > reach + 1) {
            close(from, k, apart);
            from = k;
            apart = true;
            reach = block.stop;
        } else {
            if (block.start <= reach) apart = false;
            reach = std::max<std::int64_t>(reach, block.stop);
        }
    }
    close(from, byStart.size(), apart);
    return groups;
}

// The merge pass, once or until it joins nothing. Only blocks of one group are ever compared with each other
// with a chance to join, so each group runs its passes alone, and a list of blocks that touch no other costs no
// comparison at all.
Mark MergeGroups(std::vector<blo>& blocks, MergePasses passes) {
    std::vector<bool> removed(blocks.size(), false);
    Mark mark = Mark::None;
    for (Group& group : Groups(blocks)) {
        // Joining blocks that share no byte leaves blocks that share none.
        const auto pass = group.apart ? TouchingPass : MergePass;
        while (group.members.size() > 1 && pass(blocks, group.members, removed)) {
            mark = Mark::Merged;
            if (passes == MergePasses::One) break;
        }
    }
    std::size_t kept = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b)
        if (!removed[b]) blocks[kept++] = std::move(blocks[b]);
    blocks.resize(kept);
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
            if (block.stop > tableEnd) blocks.push_back(blo{.start = tableEnd, .stop = block.stop, .next = tableEnd});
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

void MergeBlocks(std::vector<blo>& BlockList, std::int32_t RIT, std::int32_t NUM, Log& log, MergePasses passes) {
    // A table of no entries ends where it starts; a negative count would make the clip split its tail forever.
    const std::int32_t tableEnd = RIT + kEntrySize * std::max(NUM, 0);
    const Mark mark = ClipPass(BlockList, RIT, tableEnd, MergeGroups(BlockList, passes));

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
