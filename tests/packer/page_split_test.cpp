#include "packer/page_split.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace tonvale {
namespace {

// start, stop, next of a block; data stays empty through the split.
struct Range {
    std::int32_t start;
    std::int32_t stop;
    std::int32_t next;
    bool operator==(const Range&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Range& r) {
    return out << std::hex << "{" << r.start << "-" << r.stop << " next " << r.next << "}";
}

// With next equal to start no byte is used yet, so the whole range counts for the split.
Range Free(std::int32_t start, std::int32_t stop) {
    return {start, stop, start};
}

struct SplitCase {
    const char* name;
    std::int32_t MUL;
    std::vector<Range> in;
    std::vector<Range> out;
};

class SplitAtPagesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitAtPagesTest, GivesOnePiecePerPage) {
    const SplitCase& c = GetParam();
    std::vector<blo> blocks;
    for (const Range& r : c.in) blocks.push_back(blo{.start = r.start, .stop = r.stop, .next = r.next});
    const std::int64_t pieces = PiecesAfterSplit(blocks, c.MUL);
    SplitAtPages(blocks, c.MUL);
    EXPECT_EQ(pieces, static_cast<std::int64_t>(blocks.size()));
    std::vector<Range> out;
    for (const blo& b : blocks) out.push_back({b.start, b.stop, b.next});
    EXPECT_EQ(out, c.out);
}

// Small blocks that stay within their pages, to watch where the split moves them.
const Range A = Free(0x100, 0x1FF);
// Two followers are the fewest that can show a rotation; a single one would look the same after
// any number of steps.
const Range B = Free(0x200, 0x2FF);
const Range C = Free(0x300, 0x3FF);

INSTANTIATE_TEST_SUITE_P(
    Examples, SplitAtPagesTest,
    ::testing::Values(
        SplitCase{"CrossingOneBoundary", 0x4000, {Free(0x3F00, 0x4010)}, {Free(0x3F00, 0x3FFF), Free(0x4000, 0x4010)}},
        SplitCase{
            "EndingOnTheNextPageStart", 0x4000, {Free(0x3F00, 0x8000)}, {Free(0x3F00, 0x3FFF), Free(0x4000, 0x8000)}},
        SplitCase{"WholePageIsNotSplit", 0x4000, {Free(0x4000, 0x8000)}, {Free(0x4000, 0x8000)}},
        SplitCase{"UsedBytesCountFromNext", 0x4000, {{0x3000, 0x4010, 0x4000}}, {{0x3000, 0x4010, 0x4000}}},
        SplitCase{"NoUsableByte",
                  0x4000,
                  {Free(0x8000, 0x3F00), Free(0x5000, 0x5000)},
                  {Free(0x8000, 0x3F00), Free(0x5000, 0x5000)}},
        SplitCase{"TwoPagesRotateFollowersByOne",
                  0x1000,
                  {Free(0xF00, 0x1100), B, C},
                  {Free(0xF00, 0xFFF), Free(0x1000, 0x1100), C, B}},
        SplitCase{"ThreePagesRotateTwoFollowersByTwo",
                  0x1000,
                  {Free(0xF00, 0x2100), B, C},
                  {Free(0xF00, 0xFFF), Free(0x1000, 0x1FFF), Free(0x2000, 0x2100), B, C}},
        SplitCase{"FourPagesRotateTwoFollowersByOne",
                  0x1000,
                  {Free(0xF00, 0x3100), B, C},
                  {Free(0xF00, 0xFFF), Free(0x1000, 0x1FFF), Free(0x2000, 0x2FFF), Free(0x3000, 0x3100), C, B}},
        SplitCase{"LastBlockSplitInPlace",
                  0x1000,
                  {A, Free(0xF00, 0x2100)},
                  {A, Free(0xF00, 0xFFF), Free(0x1000, 0x1FFF), Free(0x2000, 0x2100)}},
        SplitCase{"BlockMovedToTheEndIsSplitThere",
                  0x1000,
                  {Free(0xF00, 0x1100), Free(0x5F00, 0x6100), C},
                  {Free(0xF00, 0xFFF), Free(0x1000, 0x1100), C, Free(0x5F00, 0x5FFF), Free(0x6000, 0x6100)}}),
    testing::ByCaseName());

}  // namespace
}  // namespace tonvale
