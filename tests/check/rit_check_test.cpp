#include "check/rit_check.h"

#include <functional>

#include <gtest/gtest.h>

#include "tools/ffgen/image_builder.h"

namespace tonvale {
namespace {

constexpr std::int64_t kSize = 0x100000;  // base F00000
constexpr std::int64_t kRit = 0x1000;
constexpr std::int64_t kEnd = kSize;  // file offset of the first address past the 16 MiB space

// An erased image of 1 MiB with a RIT of three entries at 1000: entry 0 as the case makes it, entry 1 empty,
// entry 2 a srt of 5 notes at 2000.
Image RitImage(const std::function<void(ffgen::ImageBuilder&)>& entry0) {
    ffgen::ImageBuilder image(kSize);
    image.Entry(kRit + 8, 0x02, RingType::Srt, {});
    image.Entry(kRit + 16, 0x03, RingType::Srt, image.Pointer(0x2000)).SrtData(0x2000, 5);
    entry0(image);
    return Image(image.Take(), "ff.bin");
}

// Entry 0 pointing at offset with the type given, and what lies there written by more.
std::function<void(ffgen::ImageBuilder&)> PointingAt(std::uint8_t type, std::int64_t offset,
                                                     const std::function<void(ffgen::ImageBuilder&)>& more = {}) {
    return [=](ffgen::ImageBuilder& image) {
        image.Entry(kRit, 0x01, type, image.Pointer(offset));
        if (more) more(image);
    };
}

TEST(RitCheck, EachEntryLeadsToDataThatReadBackAsItsKindRequires) {
    struct Case {
        const char* name;
        std::function<void(ffgen::ImageBuilder&)> entry0;
        std::string fault;  // the line under the headline; empty: the RIT is ok
    };
    const std::vector<Case> cases = {
        {"a srt that ends", PointingAt(RingType::Srt, 0x3000, [](auto& i) { i.SrtData(0x3000, 3); }), ""},
        {"a mid whose header gives its data",
         PointingAt(RingType::Mid, 0x3000, [](auto& i) { i.Header(0x3000, 0x3006, 40).SoundData(0x3006, 40); }), ""},
        {"a mid whose data end with the image",
         PointingAt(RingType::Mid, 0x3000, [](auto& i) { i.Header(0x3000, kEnd - 40, 40); }), ""},
        {"a bare wav, whose pointer is all there is", PointingAt(RingType::WavBare, 0x3000), ""},
        {"a header in the last place one fits",
         PointingAt(RingType::Mid, kEnd - 7, [](auto& i) { i.Header(kEnd - 7, 0x3006, 40); }), ""},
        {"a header at the image's second byte", PointingAt(RingType::Mid, 1, [](auto& i) { i.Header(1, 0x3006, 40); }),
         ""},
        {"a pointer to the image's first byte", PointingAt(RingType::Mid, 0),
         "entry 00 at 001000: points to address F00000, the image's first byte, where the analysis reads no ring's "
         "data"},
        {"a pointer below the image",
         [](auto& i) {
             i.Entry(kRit, 0x01, RingType::Mid, {0x00, 0x01, 0x00, 0x00});
         },
         "entry 00 at 001000: points to address 000100, outside the image (F00000-FFFFFF)"},
        {"a pointer above the image",
         [](auto& i) {
             i.Entry(kRit, 0x01, RingType::Mid, {0x00, 0x00, 0x00, 0x04});
         },
         "entry 00 at 001000: points to address 1000000, outside the image (F00000-FFFFFF)"},
        {"a pointer too close to the end for a header", PointingAt(RingType::Mid, kEnd - 6),
         "entry 00 at 001000: points to address FFFFFA, in the image's last 6 bytes, where the analysis reads no "
         "ring's data"},
        {"an entry whose second byte is not zero",
         [](auto& i) {
             i.Entry(kRit, 0x01, RingType::Srt, i.Pointer(0x3000)).Bytes(kRit + 1, {0x01}).SrtData(0x3000, 3);
         },
         "entry 00 at 001000: is no RIT entry the analysis reads (01 01 00 00 00 30 C0 03)"},
        {"an entry of a type no RIT holds", PointingAt(0x03, 0x3000, [](auto& i) { i.Header(0x3000, 0x3006, 40); }),
         "entry 00 at 001000: is no RIT entry the analysis reads (01 00 03 00 00 30 C0 03)"},
        {"a srt that runs into erased flash", PointingAt(RingType::Srt, 0x3000),
         "entry 00 at 001000: its srt data at 003000 do not end within 16384 bytes"},
        {"a x01 that runs into erased flash", PointingAt(RingType::X01, 0x3000),
         "entry 00 at 001000: its x01 data at 003000 do not end within 16384 bytes"},
        {"a header that gives no data", PointingAt(RingType::Mid, 0x3000, [](auto& i) { i.Header(0x3000, 0x3006, 0); }),
         "entry 00 at 001000: the header at 003000 gives no data"},
        {"a header that gives one byte more than a ring holds",
         PointingAt(RingType::Wav, 0x3000, [](auto& i) { i.Header(0x3000, 0x3006, 16385); }),
         "entry 00 at 001000: the header at 003000 gives 16385 bytes, more than the largest ring"},
        {"a header of the largest ring's size whose data lie past the image",
         PointingAt(RingType::Mid, 0x3000, [](auto& i) { i.Header(0x3000, kEnd + 4, 16384); }),
         "entry 00 at 001000: the header at 003000 places its data at 100004, outside the image"},
        {"a header whose data run one byte past the end",
         PointingAt(RingType::Mid, 0x3000, [](auto& i) { i.Header(0x3000, kEnd - 39, 40); }),
         "entry 00 at 001000: its 40 bytes of data at 0FFFD9 run past the end of the image"},
        {"a header whose data begin at the end",
         PointingAt(RingType::Mid, 0x3000, [](auto& i) { i.Header(0x3000, kEnd, 40); }),
         "entry 00 at 001000: its 40 bytes of data at 100000 run past the end of the image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckPoint point = CheckRit(RitImage(c.entry0), kRit, 3);
        if (c.fault.empty()) {
            EXPECT_TRUE(point.Ok()) << ::testing::PrintToString(point.faults.empty() ? "" : point.faults[0].text);
            EXPECT_EQ(point.headline,
                      "the patched copy's RIT at 001000 holds its 3 entries: 2 with data that read "
                      "back as their kind requires, 1 empty");
        } else {
            EXPECT_EQ(point.reason, "RIT entries that do not lead to readable data");
            EXPECT_EQ(point.headline,
                      "entries of the patched copy's RIT at 001000 that do not lead to data that read back: 1 of 3");
            ASSERT_EQ(point.faults.size(), 1U);
            EXPECT_EQ(point.faults[0].text, c.fault);
            EXPECT_TRUE(point.faults[0].lines.empty());
        }
    }
}

// Only a RIT whose every entry lies in the image is read; the last entry may end with the image.
TEST(RitCheck, ARitThatDoesNotLieInsideTheImageIsNamed) {
    const auto emptySlots = [](std::int64_t at) {
        return [at](ffgen::ImageBuilder& i) {
            for (int n = 0; n < 3; ++n) i.Entry(at + 8 * n, static_cast<std::uint8_t>(n + 1), RingType::Srt, {});
        };
    };
    struct Case {
        const char* name;
        std::int64_t rit;
        std::int32_t count;
        std::string headline;
    };
    for (const Case& c : std::vector<Case>{
             {"ending with the image", kEnd - 24, 3,
              "the patched copy's RIT at 0FFFE8 holds its 3 entries: 0 with data that read back as their kind "
              "requires, 3 empty"},
             {"at the image's first byte", 0, 3,
              "the patched copy's RIT at 000000 holds its 3 entries: 0 with data that read back as their kind "
              "requires, 3 empty"},
             {"one entry past the end", kEnd - 16, 3,
              "the patched copy's RIT at 0FFFF0 with 3 entries does not lie inside the image"},
             {"in front of the image", -8, 1,
              "the patched copy's RIT at FFFFFFF8 with 1 entry does not lie inside the image"},
             {"without entries", kRit, 0,
              "the patched copy's RIT at 001000 with 0 entries does not lie inside the image"},
         }) {
        SCOPED_TRACE(c.name);
        ffgen::ImageBuilder image(kSize);
        if (c.rit >= 0) emptySlots(std::min(c.rit, kEnd - 24))(image);
        const CheckPoint point = CheckRit(Image(image.Take(), "ff.bin"), static_cast<std::int32_t>(c.rit), c.count);
        EXPECT_EQ(point.headline, c.headline);
        EXPECT_TRUE(point.faults.empty());
        EXPECT_EQ(point.reason, c.headline.ends_with("image") ? "a RIT outside the image" : "");
    }
}

// A slot is empty when its four pointer bytes are zero: a pointer whose last byte alone is not zero leads to data
// in an image that reaches below C00000.
TEST(RitCheck, OnlyAPointerOfFourZeroBytesIsAnEmptySlot) {
    ffgen::ImageBuilder image(8'000'000);  // base 85EE00
    const std::int64_t at = 0xC00000 - image.Base();
    ASSERT_EQ(image.Pointer(at), (FarBytes{0x00, 0x00, 0x00, 0x03}));
    image.Entry(kRit, 0x01, RingType::WavBare, image.Pointer(at)).Entry(kRit + 8, 0x02, RingType::Srt, {});
    const CheckPoint point = CheckRit(Image(image.Take(), "ff.bin"), kRit, 2);
    EXPECT_EQ(point.headline,
              "the patched copy's RIT at 001000 holds its 2 entries: 1 with data that read back as their kind "
              "requires, 1 empty");
}

}  // namespace
}  // namespace tonvale
