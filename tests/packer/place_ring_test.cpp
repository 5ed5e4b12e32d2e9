#include "packer/place_ring.h"

#include <gtest/gtest.h>

#include "core/paths.h"
#include "core/session.h"
#include "packer/block_bytes.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/ring_set.h"

namespace tonvale {
namespace {

using Bytes = std::vector<std::uint8_t>;

// N + 0x200000 lies 0x100 bytes into page 0x17C: its far pointer is 00 01 7C 01.
constexpr std::int32_t N = 0x3F0100;

class PlaceRingTest : public ::testing::Test {
protected:
    PlaceRingTest() {
        // Room for 16 entries; 0xEE marks bytes that placing has not written, which the test
        // without room looks for.
        placement.newRit.assign(16 * kEntrySize, 0xEE);
        session.RingList.reserve(16);  // Add hands out references into the list
    }

    // A ring of RingList with its file; offset UNPLACED, as collection leaves it.
    ring& Add(std::uint8_t num, std::uint8_t id, std::uint8_t type, const Bytes& bytes) {
        const std::string name = ToText(dir / ("ring_" + std::to_string(session.RingList.size())));
        testing::WriteFileBytes(ToPath(name), std::string(bytes.begin(), bytes.end()));
        ring r;
        r.num = num;
        r.id = id;
        r.type = type;
        r.offset = UNPLACED;
        r.size = static_cast<std::int32_t>(bytes.size());
        r.name = name;
        session.RingList.push_back(r);
        return session.RingList.back();
    }
    void Block(std::int32_t start, std::int32_t stop) {
        session.BlockList.push_back(blo{.start = start, .stop = stop, .next = start});
    }
    bool Place(std::size_t index) {
        return PlaceRing(session.RingList, index, session.BlockList, placement, files, session.log);
    }
    [[nodiscard]] Bytes Entry(std::size_t num) const {
        const auto at = placement.newRit.begin() + static_cast<std::ptrdiff_t>(num * kEntrySize);
        return Bytes(at, at + kEntrySize);
    }
    [[nodiscard]] std::vector<std::string> Log() const { return session.log.Lines(); }
    // The bytes the placed rings take in a block, as the patch gets them.
    Bytes Data(std::size_t block) {
        BlockBytes placed(session.RingList, placement.MUL, placement.base, files);
        const std::span<const std::uint8_t> bytes = placed.Of(session.BlockList[block]);
        return Bytes(bytes.begin(), bytes.end());
    }

    testing::TempDir dir;
    Session session;
    Placement placement;
    RingFiles files;
};

// What a 100-byte ring of one type should become: need is the bytes it takes from the block,
// header tells whether six bytes precede the sound, offset is where the sound itself starts, and
// entryType is the third byte of its entry.
struct TypeCase {
    const char* name;
    std::uint8_t type;
    std::int32_t need;
    bool header;
    std::int32_t offset;
    std::uint8_t entryType;
};

class PlaceRingTypeTest : public PlaceRingTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(PlaceRingTypeTest, WritesEntryHeaderAndData) {
    const TypeCase& c = GetParam();
    const Bytes sound = ffgen::RingBytes(100, 9);
    Block(N, N + 0x1000);
    const ring& r = Add(0x05, 0x2A, c.type, sound);
    EXPECT_TRUE(Place(0));

    EXPECT_EQ(Entry(5), (Bytes{0x2A, 0x00, c.entryType, 0x00, 0x00, 0x01, 0x7C, 0x01}));
    Bytes data;
    if (c.header) data = {0x06, 0x01, 0x7C, 0x01, 0x64, 0x00};
    data.insert(data.end(), sound.begin(), sound.end());
    data.resize(static_cast<std::size_t>(c.need), 0);  // a bare wav keeps six zero bytes behind its data
    EXPECT_EQ(Data(0), data);
    EXPECT_EQ(r.link, N);
    EXPECT_EQ(r.offset, c.offset);
    EXPECT_EQ(session.BlockList[0].next, N + c.need);
    EXPECT_EQ(placement.byteTotal, c.need);
    EXPECT_EQ(Log(), (std::vector<std::string>{r.name, "to: block from_3F0100", "N/id: 05/2A added.", "---"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlaceRingTypeTest,
                         ::testing::Values(TypeCase{"Srt", RingType::Srt, 100, false, N, 0},
                                           TypeCase{"X01", RingType::X01, 100, false, N, 1},
                                           TypeCase{"BareWav", RingType::WavBare, 106, false, N, 6},
                                           TypeCase{"Wav", RingType::Wav, 106, true, N + 6, 7},
                                           TypeCase{"Mid", RingType::Mid, 106, true, N + 6, 8},
                                           TypeCase{"RitWithData", RingType::Empty, 106, true, N + 6, 0}),
                         testing::ByCaseName());

TEST_F(PlaceRingTest, FirstBlockWithRoomTakesTheRingAndMayFillExactly) {
    Block(0x1000, 0x1000 + 105);  // room 105: one short
    Block(0x2000, 0x2000 + 106);  // room 106: exactly the need
    Block(0x3000, 0x3FFF);
    Add(0x00, 0x01, RingType::Mid, ffgen::RingBytes(100, 1));
    EXPECT_TRUE(Place(0));
    EXPECT_EQ(session.BlockList[0].next, session.BlockList[0].start);
    EXPECT_EQ(session.BlockList[1].next, session.BlockList[1].stop);
    EXPECT_EQ(session.BlockList[2].next, session.BlockList[2].start);
}

TEST_F(PlaceRingTest, FullPageRingFitsAWholePageBlock) {
    Block(0x4000, 0x8000);
    const Bytes sound = ffgen::RingBytes(16384, 2);
    Add(0x00, 0x01, RingType::Srt, sound);
    EXPECT_TRUE(Place(0));
    EXPECT_EQ(Data(0), sound);  // its last byte at 0x7FFF
    EXPECT_EQ(session.BlockList[0].next, 0x8000);
}

TEST_F(PlaceRingTest, DuplicateAndBlankOnlyGetEntries) {
    Block(N, N + 0x1000);
    Add(0x00, 0x01, RingType::Wav, ffgen::RingBytes(100, 3));
    ring& dup = Add(0x01, 0x02, RingType::Wav, {});
    dup.firstCopy = 0;
    Add(0x02, 0x00, RingType::Empty, {});
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(Place(i));

    const ring& first = session.RingList[0];
    const ring& copy = session.RingList[1];
    const ring& blank = session.RingList[2];
    EXPECT_EQ(Entry(1), (Bytes{0x02, 0x00, 0x07, 0x00, 0x00, 0x01, 0x7C, 0x01}));
    const Bytes firstEntry = Entry(0);
    const Bytes copyEntry = Entry(1);
    EXPECT_EQ(Bytes(copyEntry.begin() + 4, copyEntry.end()), Bytes(firstEntry.begin() + 4, firstEntry.end()));
    EXPECT_EQ(copy.link, first.link);
    EXPECT_EQ(copy.offset, first.offset);
    EXPECT_EQ(Entry(2), (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(blank.link, 0);
    EXPECT_EQ(blank.offset, 0);
    EXPECT_EQ(Data(0).size(), 106u);
    EXPECT_EQ(placement.byteTotal, 106);
    const std::vector<std::string> log = Log();
    EXPECT_EQ(std::vector<std::string>(log.begin() + 4, log.end()),
              (std::vector<std::string>{"Adding blank index.", "Only index added (dup/blank).", "N/id: 01/02 added.",
                                        "---", "Adding blank index.", "Only index added (dup/blank).",
                                        "N/id: 02/00 added.", "---"}));
}

TEST_F(PlaceRingTest, NoRoomStopsAndKeepsThePrefilledPointer) {
    Block(0x1000, 0x1000 + 50);
    const ring& r = Add(0x03, 0x09, RingType::Srt, ffgen::RingBytes(51, 4));
    EXPECT_FALSE(Place(0));
    EXPECT_EQ(Entry(3), (Bytes{0x09, 0x00, 0x00, 0x00, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(session.BlockList[0].next, session.BlockList[0].start);
    EXPECT_EQ(placement.byteTotal, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{r.name, "No free space in blocks for ring: " + r.name}));
}

TEST_F(PlaceRingTest, PrefillPointsWhereTheLargestRingGoes) {
    Block(0x1000, 0x1000 + 100);  // room for its data, not for a header too
    Block(N, N + 0x1000);
    Add(0x00, 0x33, RingType::Empty, ffgen::RingBytes(100, 5));
    // Ten entries of eight bytes, all alike: the ring's id and a pointer to N, because with a
    // header it needs 106 bytes and the first block has 100.
    const Bytes rit = PrefilledRit(session.RingList, session.BlockList, 10, kDefaultPageSize, kDefaultPackerBase);
    ASSERT_EQ(rit.size(), 80u);
    for (std::size_t n = 0; n < 10; ++n)
        EXPECT_EQ(Bytes(rit.begin() + static_cast<long>(n * 8), rit.begin() + static_cast<long>(n * 8 + 8)),
                  (Bytes{0x33, 0x00, 0xFF, 0x00, 0x00, 0x01, 0x7C, 0x01}))
            << "entry " << n;

    // Placing into the prefilled table changes the type byte from FF to 00 and leaves the pointer,
    // so both chose the same block.
    placement.newRit = rit;
    EXPECT_TRUE(Place(0));
    EXPECT_EQ(Entry(0), (Bytes{0x33, 0x00, 0x00, 0x00, 0x00, 0x01, 0x7C, 0x01}));
}

// Placing would let an Srt ring of 100 bytes fill this block exactly, but the prefill does not
// take the exact fit and leaves the pointer zero.
TEST_F(PlaceRingTest, PrefillWithoutRoomPointsNowhere) {
    Block(0x1000, 0x1000 + 100);
    Add(0x00, 0x01, RingType::Srt, ffgen::RingBytes(100, 6));
    EXPECT_EQ(PrefilledRit(session.RingList, session.BlockList, 1, kDefaultPageSize, kDefaultPackerBase),
              (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(PlaceRingTest, ChangedRingFileStaysWithinItsReservedBytes) {
    Block(N, N + 0x1000);
    const Bytes sound = ffgen::RingBytes(100, 7);
    ring& shrunk = Add(0x00, 0x01, RingType::Mid, sound);
    ring& grown = Add(0x01, 0x02, RingType::Srt, sound);
    const std::string shrunkName = shrunk.name;
    const std::string grownName = grown.name;
    testing::WriteFileBytes(ToPath(shrunkName), std::string(sound.begin(), sound.begin() + 60));
    testing::WriteFileBytes(ToPath(grownName), std::string(sound.begin(), sound.end()) + std::string(50, 'x'));
    EXPECT_TRUE(Place(0));
    EXPECT_TRUE(Place(1));

    Bytes expected(206, 0);
    const Bytes header = {0x06, 0x01, 0x7C, 0x01, 0x64, 0x00};
    std::copy(header.begin(), header.end(), expected.begin());
    std::copy_n(sound.begin(), 60, expected.begin() + 6);
    std::copy(sound.begin(), sound.end(), expected.begin() + 106);
    EXPECT_EQ(Data(0), expected);
    EXPECT_EQ(session.BlockList[0].next, N + 206);
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[1], "WARNING! Ring file changed its size since reading: " + shrunkName);
    EXPECT_EQ(log[6], "WARNING! Ring file changed its size since reading: " + grownName);
}

}  // namespace
}  // namespace tonvale
