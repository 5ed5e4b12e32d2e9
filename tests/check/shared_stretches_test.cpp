/*
 * Runs SharedStretches on one fixed patch against different sets of other patches and compares the
 * whole result with a list written by hand. Each table case goes through Found, which wraps the
 * line lists as patches and flattens the answer into comparable rows. Row order counts, so the
 * cases also pin how stretches are sorted.
 */
#include "check/shared_stretches.h"

#include <gtest/gtest.h>

#include "tests/check/patch_line.h"

namespace tonvale {
namespace {

using testing::Line;

struct Shared {
    std::int64_t first;
    // Inclusive: 16 bytes from 0x100 end at 0x10F, and a single shared byte has first equal to
    // last.
    std::int64_t last;
    int line;
    // Index into the list of other patches; one without lines still takes up an index.
    std::size_t other;
    int otherLine;
    bool operator==(const Shared&) const = default;
};

std::vector<Shared> Found(const std::vector<PatchLine>& patch, const std::vector<std::vector<PatchLine>>& lines) {
    std::vector<OtherPatch> others;
    // All get the same name, so only the index tells them apart in a result.
    for (const auto& l : lines) others.push_back({"other.vkp", l});
    std::vector<Shared> found;
    for (const SharedStretch& s : SharedStretches(patch, others))
        found.push_back({s.first, s.last, s.line, s.other, s.otherLine});
    return found;
}

TEST(SharedStretches, EveryPairOfLinesOfThePatchAndAnotherThatShareABytesIsListed) {
    const std::vector<PatchLine> patch = {Line(3, 0x100, 16), Line(4, 0x200, 16), Line(5, 0x208, 4)};
    struct Case {
        const char* name;
        std::vector<std::vector<PatchLine>> others;
        std::vector<Shared> expected;
    };
    for (const Case& c : std::vector<Case>{
             {"lines that only touch", {{Line(1, 0x0F0, 16), Line(2, 0x110, 16), Line(3, 0x1F0, 16)}}, {}},
             {"one byte in front and one behind",
              {{Line(1, 0x0F1, 16), Line(2, 0x10F, 1)}},
              {{0x100, 0x100, 3, 0, 1}, {0x10F, 0x10F, 3, 0, 2}}},
             {"a line within one of the patch", {{Line(7, 0x104, 2)}}, {{0x104, 0x105, 3, 0, 7}}},
             {"a line over two of the patch, one within the other",
              {{Line(1, 0x1FF, 0x20)}},
              {{0x200, 0x20F, 4, 0, 1}, {0x208, 0x20B, 5, 0, 1}}},
             {"two other patches over the same bytes",
              {{Line(9, 0x10E, 4)}, {}, {Line(2, 0x108, 1), Line(1, 0x10F, 8)}},
              {{0x108, 0x108, 3, 2, 2}, {0x10E, 0x10F, 3, 0, 9}, {0x10F, 0x10F, 3, 2, 1}}},
             {"a line of another patch that ended in front of one of the patch, beside one that goes on",
              {{Line(1, 0x1F0, 9), Line(2, 0x1F0, 0x110)}},
              {{0x200, 0x20F, 4, 0, 2}, {0x208, 0x20B, 5, 0, 2}}},
             {"lines of another patch from the same byte on, by their line, not by where they end",
              {{Line(1, 0x0F0, 0x40), Line(3, 0x0F8, 0x10)}},
              {{0x100, 0x10F, 3, 0, 1}, {0x100, 0x107, 3, 0, 3}}},
             {"the others' own shared bytes are theirs", {{Line(1, 0x300, 8)}, {Line(1, 0x304, 8)}}, {}},
             {"a line without bytes writes nothing", {{Line(1, 0x100, 0)}}, {}},
         }) {
        SCOPED_TRACE(c.name);
        // Compares in order: rows rise by first address, even across patches, and rows with equal
        // starts follow the other patch's line number.
        EXPECT_EQ(Found(patch, c.others), c.expected);
    }
}

}  // namespace
}  // namespace tonvale
