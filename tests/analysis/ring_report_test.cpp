/*
 * Compares the whole logs that ReportRingSpace and SearchFreeBlocks write, and the segments that
 * RingSegments derives from ring records. Record, Data and WithHeader build the records, and
 * ImageBuilder supplies the bytes under and between them, which decide whether a gap counts as
 * erased. Table cases get their own Session, because the log belongs to it and earlier lines would
 * otherwise stay in the comparison. Positions for the block search come from FreeProbe, since the
 * search looks at single bytes far apart and a run's place decides whether it is found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/free_blocks.h"
#include "analysis/meter_segments.h"
#include "analysis/ring_space.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "tests/analysis/analysis_fixture.h"

namespace tonvale {
namespace {

using ffgen::ImageBuilder;
using testing::ImageOf;
using testing::kImageSize;
using Lines = std::vector<std::string>;

ring Record(std::uint8_t num, std::uint8_t type, std::int32_t link, std::int32_t offset, std::int32_t size) {
    ring r;
    r.num = num;
    r.type = type;
    r.link = link;
    r.offset = offset;
    r.size = size;
    return r;
}
// Link equals offset, so nothing lies in front of the data and the reported stretch starts at the
// data itself.
ring Data(std::int32_t offset, std::int32_t size) {
    return Record(0, RingType::Srt, offset, offset, size);
}
// The data start 6 bytes behind the link, and the report counts from the link: link 0x30000 with
// size 0x100 gives 030000-030105, 262 bytes.
ring WithHeader(std::int32_t link, std::int32_t size) {
    return Record(0, RingType::Wav, link, link + 6, size);
}

TEST(ReportRingSpaceTest, GapsAndStretches) {
    struct Case {
        const char* name;
        std::vector<ring> rings;
        // True lets a stretch grow over the 0xFF bytes behind a ring, at most up to the next ring;
        // false leaves them in the gap. With rings of 0x100 bytes at 0x20000 and 0x20200, the gap
        // shrinks from 256 bytes to the 128 zeros from 0x20180 on.
        bool checkZeros;
        Lines log;
    };
    const Lines gapsHeading = {"", ";GAPS:", ";start-end ;size"};
    const Lines spaceHeading = {"", ";RING SPACE:", ";start-end ; size"};
    // Both headings are expected even when no line follows them.
    const auto log = [&](Lines gaps, Lines space) {
        Lines lines = gapsHeading;
        lines.insert(lines.end(), gaps.begin(), gaps.end());
        lines.insert(lines.end(), spaceHeading.begin(), spaceHeading.end());
        lines.insert(lines.end(), space.begin(), space.end());
        return lines;
    };
    // The image: 0xFF from 0x20100 to 0x2017F, zeros from 0x20180 to 0x201FF, 0xFF elsewhere.
    const Case cases[] = {
        {"one ring of 4096 bytes", {Data(0x20000, 4096)}, true, log({}, {"020000-020FFF ;4096b"})},
        {"no ring with data", {{}}, true, log({}, {})},
        {"a gap partly erased",
         {Data(0x20000, 0x100), Data(0x20200, 0x100)},
         true,
         log({";020180-0201FF ;128b "}, {"020000-02017F ;384b", "020200-0202FF ;256b"})},
        {"the same gap, not extended",
         {Data(0x20000, 0x100), Data(0x20200, 0x100)},
         false,
         log({";020100-0201FF ;256b "}, {"020000-0200FF ;256b", "020200-0202FF ;256b"})},
        {"an erased gap is absorbed",
         {Data(0x20000, 0x100), Data(0x20180, 0x100)},
         true,
         log({}, {"020000-02027F ;640b"})},
        {"the extension stops at the next ring, though its data reads as erased",
         {Data(0x20000, 0x80), Data(0x20100, 0x40)},
         true,
         log({}, {"020000-02013F ;320b"})},
        {"rings out of order",
         {Data(0x20200, 0x100), Data(0x20000, 0x100)},
         false,
         log({";020100-0201FF ;256b "}, {"020000-0200FF ;256b", "020200-0202FF ;256b"})},
        {"two rings with the same data",
         {Data(0x30000, 0x100), Data(0x30000, 0x100)},
         true,
         log({}, {"030000-0300FF ;256b"})},
        {"touching rings", {Data(0x30000, 0x100), Data(0x30100, 0x80)}, true, log({}, {"030000-03017F ;384b"})},
        {"a header in front of its data",
         {WithHeader(0x30000, 0x100), Data(0x30200, 0x10)},
         false,
         log({";030106-0301FF ;250b "}, {"030000-030105 ;262b", "030200-03020F ;16b"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        session.options.LogGAPS = true;
        session.options.CheckZeros = c.checkZeros;
        session.RingList = c.rings;
        ImageBuilder image;
        // The 0x11 bytes do not read as erased, so the touching rings at 0x30000 merge by their
        // addresses alone: 0x100 + 0x80 = 384 bytes.
        image.Run(0x20180, 0x80, 0x00).Run(0x30000, 0x1000, 0x11);
        ReportRingSpace(ImageOf(image), session.RingList, session.options, session.log);
        EXPECT_EQ(session.log.Lines(), c.log);
    }
}

TEST(ReportRingSpaceTest, GapLinesOnlyWithLogGaps) {
    Session session;
    session.RingList = {Data(0x20000, 0x100), Data(0x20200, 0x100)};
    // In an image of zeros the gap from 0x20100 to 0x201FF is not absorbed, so its line is missing
    // because LogGAPS was left unset.
    ImageBuilder image(kImageSize, 0x00);
    ReportRingSpace(ImageOf(image), session.RingList, session.options, session.log);
    EXPECT_EQ(session.log.Lines(),
              (Lines{"", ";RING SPACE:", ";start-end ; size", "020000-0200FF ;256b", "020200-0202FF ;256b"}));
}

// Probes of the free-block search with FreeLen 16160: every 16161st byte from 16160 on.
constexpr std::int64_t kFreeLen = 16160;
// Probes lie FreeLen + 1 apart, so a run of that length covers one of them: FreeProbe(0) is 16160,
// FreeProbe(100) is 1632260.
constexpr std::int64_t FreeProbe(std::int64_t k) {
    return kFreeLen + k * (kFreeLen + 1);
}

// The end is inclusive: 256 bytes from 0x20000 give ;020000-0200FF ;256 b.
std::string BlockLine(std::int64_t start, std::int64_t count) {
    return ";" + Hex6(start) + "-" + Hex6(start + count - 1) + " ;" + std::to_string(count) + " b";
}

TEST(SearchFreeBlocksTest, ReportsRunsLongerThanFreeLen) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::int64_t, std::int64_t>> runs;  // start, length of 0xFF in an image of zeros
        Lines log;
    };
    const std::int64_t a = FreeProbe(100);
    // A run of 20000 bytes from a also covers the next probe at a + 16161, yet one line is
    // expected for it.
    const Case cases[] = {
        {"exactly FreeLen bytes", {{a, kFreeLen}}, {}},
        {"one byte more", {{a, kFreeLen + 1}}, {BlockLine(a, kFreeLen + 1)}},
        {"a run that starts well before its probe", {{a - 5000, 20000}}, {BlockLine(a - 5000, 20000)}},
        {"two runs", {{a, 20000}, {a + 30000, 40000}}, {BlockLine(a, 20000), BlockLine(a + 30000, 40000)}},
        // The search backs up FreeLen - 1 bytes from the probe, so a probe on a run's last byte misses its first.
        {"FreeLen + 1 bytes ending at a probe", {{a - kFreeLen, kFreeLen + 1}}, {}},
        {"a run to the image's end, whose last byte never counts",
         {{kImageSize - 40000, 40000}},
         {BlockLine(kImageSize - 40000, 39999)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageBuilder image(kImageSize, 0x00);
        for (const auto& [start, length] : c.runs) image.Run(start, length, 0xFF);
        Session session;
        SearchFreeBlocks(ImageOf(image), session.options, session.log, session.progress);
        EXPECT_EQ(session.log.Lines(), c.log);
        EXPECT_EQ(session.progress.max, kImageSize);
    }
}

TEST(SearchFreeBlocksTest, FreeLenThatIsNoUsableNumber) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case c : {Case{"16k", "'16k' is not a valid integer value"},
                         Case{"-1", "'-1' cannot be the least length of a free block: it is negative"}}) {
        SCOPED_TRACE(c.text);
        Session session;
        session.options.FreeLen = c.text;
        try {
            SearchFreeBlocks(ImageOf(ImageBuilder()), session.options, session.log, session.progress);
            // Reached only if the search accepts the text; 16k must not pass as 16.
            ADD_FAILURE() << "no error";
        } catch (const ConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(RingSegmentsTest, ColourByKindAndParityLabelByNumber) {
    // Number 0 gets offset 0 but a size of 0x100 and still has a segment, so offset 0 alone does
    // not make an entry empty.
    const auto withData = [](std::uint8_t num, std::uint8_t type) {
        return Record(num, type, 0x1000 * num, 0x1000 * num, 0x100 + num);
    };
    const std::vector<ring> rings = {withData(0x00, 7), withData(0x01, 7),
                                     withData(0x02, 6), withData(0x03, 8),
                                     withData(0x04, 8), withData(0x05, 0),
                                     withData(0x06, 0), withData(0x07, 1),
                                     withData(0x1A, 3), Record(0x09, RingType::Empty, 0, 0, 0)};
    // An odd number takes the colour one above the even one of its kind: types 6 and 7 give 6 or
    // 7, type 8 gives 4 or 5, type 0 gives 8 or 9. Type 1 with number 07 gives 3, and type 3 with
    // 1A gives 2.
    const std::vector<std::uint8_t> colours = {6, 7, 6, 5, 4, 9, 8, 3, 2};
    const auto segments = RingSegments(rings);
    // Fatal, since the loop indexes colours and rings by segment; the indexes agree because the
    // empty entry stands last.
    ASSERT_EQ(segments.size(), colours.size());  // the empty entry gets none
    for (std::size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segments[i].pos, rings[i].offset);
        EXPECT_EQ(segments[i].len, rings[i].size);
        EXPECT_EQ(segments[i].color, colours[i]);
        EXPECT_EQ(segments[i].label, Hex2(rings[i].num));
    }
}

}  // namespace
}  // namespace tonvale
