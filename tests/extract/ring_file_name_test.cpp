#include <gtest/gtest.h>

#include "core/paths.h"
#include "extract/ring_file_name.h"

namespace tonvale {
namespace {

TEST(RingFileNameTest, NumberIdAndExtensionByType) {
    struct Case {
        std::uint8_t type;
        const char* name;
    };
    const Case cases[] = {{0, "C65_0A_3C.srt"}, {1, "C65_0A_3C.x01"},   {6, "C65_0A_3C.wav"}, {7, "C65_0A_3C.wav"},
                          {8, "C65_0A_3C.mid"}, {255, "C65_0A_3C.rit"}, {5, "C65_0A_3C.bin"}, {2, "C65_0A_3C.bin"}};
    for (const Case& c : cases) {
        ring r;
        r.num = 0x0A;
        r.id = 0x3C;
        r.type = c.type;
        EXPECT_EQ(RingFileName("out", "C65", r), JoinPath("out", c.name)) << int{c.type};
    }
    ring low;  // numbers and ids below 16 keep their leading zero
    low.num = 0x01;
    low.id = 0x0F;
    EXPECT_EQ(RingFileName("out", "", low), JoinPath("out", "_01_0F.srt"));
}

TEST(RingFileNameTest, MaskIsTheFileNameLessItsLastFourCharacters) {
    const std::string sep(1, kSeparator);
    struct Case {
        std::string path;
        const char* mask;
    };
    const Case cases[] = {
        {sep + "ff" + sep + "C65.bin", "C65"},
        {sep + "ff" + sep + "S75 v52.fls", "S75 v52"},
        {sep + "ff" + sep + "a.bin", "a"},  // five characters: one is left
        {sep + "ff" + sep + ".bin", ""},    // four: nothing is left
        {sep + "C65.bin", "C65"},           //
        {"C65.bin", ""},                    // no separator
        {sep + "ff" + sep, ""},             //
        {sep + "ff" + sep +
             "\xD0\x96"
             "bin",
         ""},  // "Жbin": four characters in five bytes
        {sep + "ff" + sep + "\xD0\x96\xD0\x96.bin", "\xD0\x96\xD0\x96"},
        {sep + "ff" + sep + "C65.b\xD0\x96n", "C65"},  // a wide character among the last four
    };
    for (const Case& c : cases) EXPECT_EQ(MaskOf(c.path), c.mask) << c.path;
}

}  // namespace
}  // namespace tonvale
