#include "check/ring_readback.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "core/paths.h"
#include "packer/collect_rings.h"
#include "tests/support/platform.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/image_builder.h"

namespace tonvale {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kSize = 0x100000;  // base F00000: its wavs are bare
constexpr std::int64_t kEnd = kSize;

// Where a packed ring lies in the image and the file it came from: the entry points at link, its data lie at
// data (behind a header at link for a mid, at link itself for the others).
struct Placed {
    std::string file;
    std::uint8_t id;
    std::uint8_t type;
    std::int64_t link;
    std::int64_t data;
    std::int32_t size;
};

void Write(const fs::path& rings, std::string_view name, std::string_view bytes) {
    testing::WriteFileBytes(rings / name, bytes);
}

// A RIT of five entries and the set packed into it, read back from an erased image of 1 MiB: a srt of 3 notes, a
// mid behind its header, a bare wav, a x01 and a blank, each file holding the bytes the image holds for it.
class RingReadbackTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(dir / "rings"); }

    // Lays the RIT out at rit and writes the ring files of what lies there.
    void Lay(std::int64_t at = 0x1000) {
        rit = at;
        const auto entry = [&](int n) { return rit + 8 * n; };
        image.Entry(entry(0), 0x01, RingType::Srt, image.Pointer(0x2000)).SrtData(0x2000, 3);
        image.Entry(entry(1), 0x02, RingType::Mid, image.Pointer(0x3000))
            .Header(0x3000, 0x3006, 40)
            .SoundData(0x3006, 40);
        image.Entry(entry(2), 0x03, RingType::WavBare, image.Pointer(0x4000)).SoundData(0x4000, 30);
        image.Entry(entry(3), 0x04, RingType::X01, image.Pointer(0x5000)).X01Data(0x5000, 20);
        if (entry(4) + 8 <= kEnd) image.Entry(entry(4), 0x05, RingType::Srt, {});
        for (const Placed& p : std::vector<Placed>{{"C65_00_01.srt", 1, 0, 0x2000, 0x2000, 16},
                                                   {"C65_01_02.mid", 2, 8, 0x3000, 0x3006, 40},
                                                   {"C65_02_03.wav", 3, 6, 0x4000, 0x4000, 30},
                                                   {"C65_03_04.x01", 4, 1, 0x5000, 0x5000, 20}})
            testing::WriteFileBytes(rings / p.file, std::span(image.Build()).subspan(p.data, p.size));
        testing::WriteFileBytes(rings / "C65_04_05.rit", "");
    }

    // The point of reading the set back after collecting it as packing does; changed runs in between.
    CheckPoint ReadBack(const std::function<void()>& changed = {}) {
        const std::string folder = ToText(rings) + kSeparator;
        const CollectedRings collected = CollectRingSet(folder, "C65_", 0xF00000, count);
        if (changed) changed();
        const PackedSet set{.collected = collected, .stem = folder + "C65_", .unreadable = {}};
        return CheckRingReadback(Image(image.Build(), "ff.bin"), set, static_cast<std::int32_t>(rit), count);
    }

    const testing::TempDir dir;
    const fs::path rings = dir / "rings";
    ffgen::ImageBuilder image{kSize};
    std::int64_t rit = 0x1000;
    std::int32_t count = 5;
};

TEST_F(RingReadbackTest, EveryFileOfThePackedSetReadsBackFromItsPlace) {
    Lay();
    const CheckPoint point = ReadBack();
    EXPECT_TRUE(point.Ok()) << ::testing::PrintToString(point.faults.empty() ? "" : point.faults[0].text);
    EXPECT_EQ(point.headline,
              "all 5 ring files of " + ToText(rings) + kSeparator + " read back byte for byte from the patched copy");
}

TEST_F(RingReadbackTest, EachFileThatDoesNotReadBackIsNamedWithWhy) {
    using Image = ffgen::ImageBuilder;
    struct Case {
        const char* name;
        std::function<void(const fs::path&, Image&)> spoil;  // the files and the image, before collecting
        std::string fault;                                   // empty: the set reads back
        std::string counted = "1 of 5";
    };
    const auto entry = [](int n) { return 0x1000 + 8 * n; };
    const std::vector<Case> cases = {
        {"a srt whose data end with the image",
         [&](auto&, Image& i) { i.Entry(entry(0), 0x01, RingType::Srt, i.Pointer(kEnd - 16)).SrtData(kEnd - 16, 3); },
         ""},
        {"files beside the set that are none of its files",
         [](auto& r, Image&) {
             for (const char* name : {"C65_00X09.srt", "D65_00_09.srt", "C65_00_09.txt"}) Write(r, name, "x");
         },
         ""},
        {"a blank that holds bytes, packed behind a header as packing packs it",
         [&](auto& r, Image& i) {
             i.Entry(entry(4), 0x05, 0, i.Pointer(0x6000)).Header(0x6000, 0x6006, 10).SoundData(0x6006, 10);
             Write(r, "C65_04_05.rit", std::string(reinterpret_cast<const char*>(i.Build().data()) + 0x6006, 10));
         },
         ""},
        {"a srt at the image's first byte",
         [&](auto&, Image& i) { i.Entry(entry(0), 0x01, RingType::Srt, i.Pointer(0)).SrtData(0, 3); }, ""},
        {"a srt entry pointing in front of the image",
         [&](auto&, Image& i) {
             i.Entry(entry(0), 0x01, RingType::Srt, {0x00, 0x01, 0x00, 0x00});
         },
         "C65_00_01.srt: entry 00 at 001000: its 16 bytes at FF100100 would lie outside the image"},
        {"a mid whose header is the last thing that fits",
         [&](auto&, Image& i) {
             i.Entry(entry(1), 0x02, RingType::Mid, i.Pointer(kEnd - 6)).Header(kEnd - 6, 0x3006, 40);
         },
         ""},
        {"a file of the largest size a ring has, numbered past the RIT",
         [](auto& r, Image&) { Write(r, "C65_05_09.srt", std::string(16384, '\x01')); },
         "C65_05_09.srt: its number 05 lies past the RIT's 5 entries", "1 of 6"},
        {"an empty blank numbered past the RIT", [](auto& r, Image&) { Write(r, "C65_05_09.rit", ""); },
         "C65_05_09.rit: its number 05 lies past the RIT's 5 entries", "1 of 6"},
        {"an entry with another id", [&](auto&, Image& i) { i.Bytes(entry(0), {0x09}); },
         "C65_00_01.srt: entry 00 at 001000: holds the id 09, the file name says 01"},
        {"an entry with another type", [&](auto&, Image& i) { i.Bytes(entry(1) + 2, {0x07}); },
         "C65_01_02.mid: entry 01 at 001008: holds the type 07, the file's kind is 08"},
        {"a blank's entry that says mid", [&](auto&, Image& i) { i.Bytes(entry(4) + 2, {0x08}); },
         "C65_04_05.rit: entry 04 at 001020: holds the type 08, the file's kind is 00"},
        {"a blank's entry pointing to data", [&](auto&, Image& i) { i.Entry(entry(4), 0x05, 0, i.Pointer(0x2000)); },
         "C65_04_05.rit: entry 04 at 001020: points to data, but the file is a blank"},
        {"an entry pointing nowhere", [&](auto&, Image& i) { i.Entry(entry(0), 0x01, 0, {}); },
         "C65_00_01.srt: entry 00 at 001000: points nowhere"},
        {"a srt whose bytes differ", [](auto&, Image& i) { i.Bytes(0x2005, {0x77}); },
         "C65_00_01.srt: entry 00 at 001000: the bytes at 002000 differ from the file's from byte 5 on"},
        {"a bare wav whose first byte differs", [](auto&, Image& i) { i.Bytes(0x4000, {0x77}); },
         "C65_02_03.wav: entry 02 at 001010: the bytes at 004000 differ from the file's from byte 0 on"},
        {"a srt that would run one byte past the image",
         [&](auto&, Image& i) { i.Entry(entry(0), 0x01, RingType::Srt, i.Pointer(kEnd - 15)); },
         "C65_00_01.srt: entry 00 at 001000: its 16 bytes at 0FFFF1 would lie outside the image"},
        {"a x01 whose file was cut short",
         [](auto& r, Image& i) {
             Write(r, "C65_03_04.x01", std::string(reinterpret_cast<const char*>(i.Build().data()) + 0x5000, 16));
         },
         "C65_03_04.x01: entry 03 at 001018: its data at 005000 run 20 bytes, the file holds 16: the file is shorter "
         "than what was packed"},
        {"a mid whose header lies one byte too close to the end",
         [&](auto&, Image& i) { i.Entry(entry(1), 0x02, RingType::Mid, i.Pointer(kEnd - 5)); },
         "C65_01_02.mid: entry 01 at 001008: points to 0FFFFB, where no header fits in the image"},
        {"a mid whose header gives another size", [](auto&, Image& i) { i.Header(0x3000, 0x3006, 41); },
         "C65_01_02.mid: entry 01 at 001008: leads to the header at 003000, which gives 41 bytes, the file holds 40"},
        {"a mid whose header places the data past the end", [](auto&, Image& i) { i.Header(0x3000, kEnd - 39, 40); },
         "C65_01_02.mid: entry 01 at 001008: its 40 bytes at 0FFFD9 would lie outside the image"},
        {"a folder named like a ring file", [](auto& r, Image&) { fs::create_directory(r / "C65_01_09.mid"); },
         "C65_01_09.mid: is a folder, not a ring file", "1 of 6"},
        {"a file one byte larger than a ring",
         [](auto& r, Image&) { Write(r, "C65_00_09.srt", std::string(16385, '\x01')); },
         "C65_00_09.srt: holds 16385 bytes, more than the 16384 of a ring", "1 of 6"},
        {"an empty file that is no blank", [](auto& r, Image&) { Write(r, "C65_01_09.mid", ""); },
         "C65_01_09.mid: is empty", "1 of 6"},
        {"a file numbered just past the RIT",
         [](auto& r, Image&) { Write(r, "C65_05_09.srt", std::string(16, '\x01')); },
         "C65_05_09.srt: its number 05 lies past the RIT's 5 entries", "1 of 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(rings);
        fs::create_directory(rings);
        image = ffgen::ImageBuilder(kSize);
        Lay();
        c.spoil(rings, image);
        const CheckPoint point = ReadBack();
        if (c.fault.empty()) {
            EXPECT_TRUE(point.Ok()) << ::testing::PrintToString(point.faults.empty() ? "" : point.faults[0].text);
            continue;
        }
        EXPECT_EQ(point.reason, "ring files that do not read back");
        EXPECT_EQ(point.headline, "ring files of " + ToText(rings) + kSeparator +
                                      " that do not read back from the patched copy: " + c.counted);
        ASSERT_EQ(point.faults.size(), 1U) << ::testing::PrintToString(point.faults[1].text);
        EXPECT_EQ(point.faults[0].text, c.fault);
    }
}

// Passed-over files are named in the order of their names, whatever order the folder lists them in; a set of
// which packing took no file has no largest ring to fill entries with.
TEST_F(RingReadbackTest, FilesThatPackingPassedOverAreNamedInOrder) {
    Lay();
    Write(rings, "C65_07_09.srt", "x");
    Write(rings, "C65_09_09.srt", "x");
    fs::create_directory(rings / "C65_01_09.mid");
    Write(rings, "C65_05_09.srt", "x");
    CheckPoint point = ReadBack();
    std::vector<std::string> faults;
    for (const CheckFault& fault : point.faults) faults.push_back(fault.text);
    EXPECT_EQ(faults, (std::vector<std::string>{"C65_01_09.mid: is a folder, not a ring file",
                                                "C65_05_09.srt: its number 05 lies past the RIT's 5 entries",
                                                "C65_07_09.srt: its number 07 lies past the RIT's 5 entries",
                                                "C65_09_09.srt: its number 09 lies past the RIT's 5 entries"}));

    fs::remove_all(rings);
    fs::create_directory(rings);
    Write(rings, "C65_00_01.srt", "");
    point = ReadBack();
    ASSERT_EQ(point.faults.size(), 1U);
    EXPECT_EQ(point.faults[0].text, "C65_00_01.srt: is empty");
    EXPECT_EQ(point.headline,
              "ring files of " + ToText(rings) + kSeparator + " that do not read back from the patched copy: 1 of 1");
}

// What changed in the folder after packing collected the set: a packed file emptied or gone, a file that cannot be
// read, one with a number the set has and one that no packing takes.
TEST_F(RingReadbackTest, AFolderChangedAfterPackingIsNamed) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        std::string fault;
        bool makesLink = false;
    };
    for (const Case& c : std::vector<Case>{
             {"a packed file removed", [](const fs::path& r) { fs::remove(r / "C65_00_01.srt"); },
              "C65_00_01.srt: entry 00 at 001000: cannot be read again: No such file or directory"},
             {"a packed srt emptied", [](const fs::path& r) { Write(r, "C65_00_01.srt", ""); },
              "C65_00_01.srt: entry 00 at 001000: its data at 002000 run 16 bytes, the file holds 0: the file is "
              "shorter than what was packed"},
             {"a link named like a ring file that leads nowhere",
              [](const fs::path& r) { fs::create_symlink(r / "gone", r / "C65_01_09.mid"); },
              "C65_01_09.mid: cannot be read: No such file or directory", true},
             {"a file with a number the set has", [](const fs::path& r) { Write(r, "C65_00_09.srt", "x"); },
              "C65_00_09.srt: its number 00 is that of C65_00_01.srt"},
             {"a file whose number is no number", [](const fs::path& r) { Write(r, "C65_ZZ_09.mid", "x"); },
              "C65_ZZ_09.mid: was not packed"},
         }) {
        if (c.makesLink && !testing::kMakesLinks) continue;
        SCOPED_TRACE(c.name);
        fs::remove_all(rings);
        fs::create_directory(rings);
        Lay();
        const CheckPoint point = ReadBack([&] { c.change(rings); });
        ASSERT_EQ(point.faults.size(), 1U);
        EXPECT_EQ(point.faults[0].text, c.fault);
        EXPECT_EQ(point.reason, "ring files that do not read back");
    }
}

// The entries that no file gives must hold what packing fills them with; entries that lie outside the image
// cannot hold their rings.
TEST_F(RingReadbackTest, EntriesWithoutAFileAndEntriesOutsideTheImage) {
    count = 9;
    Lay();
    fs::remove(rings / "C65_00_01.srt");                              // entry 0 keeps its srt
    image.Entry(0x1028, 0x02, RingType::Mid, image.Pointer(0x3000));  // as packing fills it
    image.Entry(0x1030, 0x07, RingType::Srt, image.Pointer(0x2000));  // rings whose files are gone: another id
    image.Entry(0x1038, 0x02, RingType::Srt, image.Pointer(0x2000));  // the largest ring's id, another type
    image.Entry(0x1040, 0x07, RingType::Mid, image.Pointer(0x3000));  // the largest ring's type, another id
    CheckPoint point = ReadBack();
    std::vector<std::string> faults;
    for (const CheckFault& fault : point.faults) faults.push_back(fault.text);
    const std::string missing = ", but no file of the set has the number ";
    EXPECT_EQ(faults, (std::vector<std::string>{
                          "entry 00 at 001000 holds the ring 01 of type 00" + missing + "00: its ring file is missing",
                          "entry 06 at 001030 holds the ring 07 of type 00" + missing + "06: its ring file is missing",
                          "entry 07 at 001038 holds the ring 02 of type 00" + missing + "07: its ring file is missing",
                          "entry 08 at 001040 holds the ring 07 of type 08" + missing + "08: its ring file is missing",
                      }));
    EXPECT_EQ(point.headline,
              "ring files of " + ToText(rings) + kSeparator + " that do not read back from the patched copy: 4 of 8");

    // The RIT's last entries lie past the end: the blank's and one that no file gives.
    image = ffgen::ImageBuilder(kSize);
    count = 6;
    Lay(kEnd - 32);
    point = ReadBack();
    ASSERT_EQ(point.faults.size(), 1U);
    EXPECT_EQ(point.faults[0].text, "C65_04_05.rit: its entry at 100000 lies outside the image");
    EXPECT_EQ(point.headline,
              "ring files of " + ToText(rings) + kSeparator + " that do not read back from the patched copy: 1 of 5");
}

}  // namespace
}  // namespace tonvale
