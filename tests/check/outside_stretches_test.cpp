#include "check/outside_stretches.h"

#include <gtest/gtest.h>

#include "tests/check/patch_line.h"

namespace tonvale {
namespace {

using testing::Line;

struct Stretch {
    std::int64_t first;
    std::int64_t last;
    std::vector<int> lines;
    bool operator==(const Stretch&) const = default;
};

// Keeps the order of the result, so a case also fixes the order of line numbers: lines given as 5,
// 4 must come back as 4, 5.
std::vector<Stretch> Found(const std::vector<PatchLine>& lines, const std::vector<ByteStretch>& allowed) {
    std::vector<Stretch> found;
    for (const OutsideStretch& s : OutsideStretches(lines, allowed))
        found.push_back({s.bytes.first, s.bytes.last, s.lines});
    return found;
}

TEST(OutsideStretches, OnlyTheBytesNoAllowedStretchCoversEachWithTheLinesThatWriteThem) {
    const std::vector<ByteStretch> allowed = {{0x200, 0x2FF}, {0x100, 0x1FF}, {0x400, 0x40F},  // 100-2FF joined
                                              {0x600, 0x600}, {0x700, 0x70F}, {0x711, 0x71F}};
    struct Case {
        const char* name;
        std::vector<PatchLine> lines;
        std::vector<Stretch> expected;
    };
    for (const Case& c : std::vector<Case>{
             {"inside, across the joint of two allowed stretches", {Line(1, 0x1F8, 16)}, {}},
             {"one byte in front", {Line(1, 0x0FF, 16)}, {{0x0FF, 0x0FF, {1}}}},
             {"one byte behind", {Line(2, 0x2F0, 17)}, {{0x300, 0x300, {2}}}},
             {"across a gap between allowed stretches",
              {Line(3, 0x3F8, 32)},
              {{0x3F8, 0x3FF, {3}}, {0x410, 0x417, {3}}}},
             {"touching lines outside make one stretch",
              {Line(5, 0x310, 16), Line(4, 0x300, 16)},
              {{0x300, 0x31F, {4, 5}}}},
             {"inside an allowed stretch of one byte", {Line(1, 0x600, 1)}, {}},
             {"the one byte between two allowed stretches", {Line(1, 0x708, 16)}, {{0x710, 0x710, {1}}}},
             {"lines one byte apart make two stretches",
              {Line(9, 0x800, 1), Line(10, 0x802, 1)},
              {{0x800, 0x800, {9}}, {0x802, 0x802, {10}}}},
             {"a line without bytes", {Line(1, 0x900, 0)}, {}},
             {"a line over another, each named once",
              {Line(6, 0x500, 32), Line(7, 0x508, 4), Line(8, 0x500, 32)},
              {{0x500, 0x51F, {6, 7, 8}}}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Found(c.lines, allowed), c.expected);
    }
}

// An allowed stretch inside another adds nothing, one whose last byte lies before its first allows nothing; neither
// hides the stretches around it.
TEST(OutsideStretches, StretchesInsideOthersOrEndingBeforeTheyBeginHideNoOther) {
    struct Case {
        const char* name;
        std::vector<ByteStretch> allowed;
        std::vector<PatchLine> lines;
        std::vector<Stretch> expected;
    };
    for (const Case& c : std::vector<Case>{
             {"behind the end of a stretch inside another",
              {{0x100, 0x2FF}, {0x200, 0x250}},
              {Line(1, 0x280, 16), Line(2, 0x2F8, 16)},
              {{0x300, 0x307, {2}}}},
             {"beside a stretch that ends before it begins",
              {{0x100, 0x1FF}, {0x250, 0x120}, {0x400, 0x4FF}},
              {Line(1, 0x180, 2), Line(2, 0x250, 1)},
              {{0x250, 0x250, {2}}}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Found(c.lines, c.allowed), c.expected);
    }
}

}  // namespace
}  // namespace tonvale
