#include "analysis/read_rit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/identify_image.h"
#include "tests/analysis/analysis_fixture.h"

namespace tonvale {
namespace {

using ffgen::ImageBuilder;
using testing::ImageOf;
using testing::kImageSize;

constexpr std::int64_t kRit = 0x10000;
constexpr std::int64_t kData = 0x20000;

// Ties the members by reference so that two rings compare by value, member by member. The result
// must not outlive the ring it was made from.
auto Fields(const ring& r) {
    return std::tie(r.num, r.id, r.type, r.offset, r.size, r.link, r.entry, r.name);
}

class ReadRitTest : public ::testing::Test {
protected:
    // Decodes entries [0, count) of the RIT at offset into the session, continuing the running ring number, as
    // the analysis does.
    void Read(const ImageBuilder& builder, std::int64_t offset, std::int32_t count) {
        const Image image = ImageOf(builder);
        const RitSource source{.run = {static_cast<std::int32_t>(offset), count - 1},
                               .firstNumber = ringNumber,
                               .base = ImageBase(image),
                               .pageSize = kDefaultPageSize};
        ringNumber = ReadRit(image, source, session.RingList, session.options, session.progress, &session.table);
    }
    // The data rows of the table, without the empty row at its end.
    std::vector<Grid::Row> Rows() const {
        std::vector<Grid::Row> rows;
        for (int row = 1; row + 1 < session.table.RowCount(); ++row) rows.push_back(session.table.RowAt(row));
        return rows;
    }

    Session session;
    int ringNumber = 0;
};

TEST_F(ReadRitTest, EveryKindGivesItsRowAndRecord) {
    ImageBuilder image;
    const ffgen::PlacedRit rit =
        image.Rit(kRit, kData,
                  {ffgen::Srt(0x01, 10), ffgen::X01(0x02, 200), ffgen::Wav(0x03, 512), ffgen::Mid(0x04, 300),
                   ffgen::EmptySlot(0x05), ffgen::Ring{0x06, RingType::WavBare, 100}, ffgen::Ring{0x07, 3, 64}});
    Read(image, kRit, rit.Count());

    EXPECT_EQ(Rows(), (std::vector<Grid::Row>{
                          {"00", "01", "srt (10)", "010000", "020000", "020000", "44"},
                          {"01", "02", "0x01", "010008", "02002C", "02002C", "200"},
                          {"02", "03", "wav", "010010", "0200F4", "0200FA", "512"},
                          {"03", "04", "mid", "010018", "0202FA", "020300", "300"},
                          {"04", "05", "", "010020", "", "", ""},
                          {"05", "06", "wav", "010028", "02042C", "020432", "100"},
                          {"06", "07", "0x03", "010030", "020496", "02049C", "64"},
                      }));
    EXPECT_EQ(session.table.RowAt(session.table.RowCount() - 1), Grid::Row{});
    ASSERT_EQ(session.RingList.size(), rit.rings.size());
    for (std::size_t i = 0; i < rit.rings.size(); ++i) {
        SCOPED_TRACE(i);
        const ffgen::PlacedRing& placed = rit.rings[i];
        const ring expected{static_cast<std::uint8_t>(i),
                            placed.id,
                            placed.type,
                            placed.offset,
                            placed.size,
                            placed.link,
                            placed.entry,
                            "",
                            std::nullopt};
        EXPECT_EQ(Fields(session.RingList[i]), Fields(expected));
    }
    EXPECT_EQ(ringNumber, 7);
    EXPECT_EQ(session.progress.position, 6);
}

TEST_F(ReadRitTest, ImplausibleDataIsDropped) {
    // Each case writes the single entry at kRit; the row's type and size cells, and whether a record is made.
    struct Case {
        const char* name;
        std::function<void(ImageBuilder&)> write;
        const char* type;
        const char* size;
    };
    // The inner lambdas capture by value because they run after the outer call has returned and
    // its parameters are gone.
    const auto wav = [](std::int64_t header, std::int64_t data, std::uint16_t size) {
        return [=](ImageBuilder& image) {
            image.Entry(kRit, 1, RingType::Wav, image.Pointer(header)).Header(header, data, size);
        };
    };
    const auto pointTo = [](std::uint8_t type, std::int64_t target) {
        return [=](ImageBuilder& image) { image.Entry(kRit, 1, type, image.Pointer(target)); };
    };
    // The end group counts towards the size: 4095 notes give 4096 * 4 = 16384 bytes, the most that
    // is kept, and one more note gives 16388.
    const auto srt = [](std::int32_t notes) {
        return [=](ImageBuilder& image) { image.Entry(kRit, 1, 0, image.Pointer(kData)).SrtData(kData, notes); };
    };
    const auto x01 = [](std::int32_t size) {
        return [=](ImageBuilder& image) { image.Entry(kRit, 1, 1, image.Pointer(kData)).X01Data(kData, size); };
    };
    // The cases stand in pairs around each limit. Header sizes 1 to 16384 pass, the data may start
    // at the image's size but not beyond it, and a header needs at least one byte after its 6: it
    // passes 7 bytes before the end, but not 6.
    const Case cases[] = {
        {"header size 16384", wav(kData, kData + 6, 16384), "wav", "16384"},
        {"header size 16385", wav(kData, kData + 6, 16385), "?", ""},
        {"header size 0", wav(kData, kData + 6, 0), "?", ""},
        {"data at the image's size", wav(kData, kImageSize, 10), "wav", "10"},
        {"data one past the image's size", wav(kData, kImageSize + 1, 10), "?", ""},
        {"data before the image", wav(kData, -1, 10), "?", ""},
        {"header in the image's last 7 bytes", wav(kImageSize - 7, kData, 10), "wav", "10"},
        {"header in the image's last 6 bytes", pointTo(RingType::Wav, kImageSize - 6), "?", ""},
        {"pointer to offset 0", pointTo(RingType::Wav, 0), "?", ""},
        {"pointer before the image", pointTo(RingType::Mid, -16), "?", ""},
        {"srt of 4095 notes", srt(4095), "srt (4095)", "16384"},
        {"srt whose end group is the 4097th", srt(4096), "?", ""},
        {"srt without an end group",
         [](ImageBuilder& image) { image.Entry(kRit, 1, 0, image.Pointer(kData)).Run(kData, 20000, 0x00); }, "?", ""},
        {"x01 of 16384 bytes", x01(16384), "0x01", "16384"},
        {"x01 of 16388 bytes", x01(16388), "?", ""},
        {"srt running to the image's end", pointTo(RingType::Srt, kImageSize - 100), "?", ""},
        {"x01 running to the image's end", pointTo(RingType::X01, kImageSize - 100), "?", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the rows and records of the case before, so that the counts below concern one
        // entry. The ring number runs on, which does no harm as its cell is not compared.
        session = Session();
        ImageBuilder image;
        c.write(image);
        Read(image, kRit, 1);
        ASSERT_EQ(Rows().size(), 1u);
        EXPECT_EQ(Rows()[0][2], c.type);
        EXPECT_EQ(Rows()[0][6], c.size);
        const bool kept = std::string(c.size) != "";
        ASSERT_EQ(session.RingList.size(), kept ? 1u : 0u);
        if (!kept) {
            // The joined text is empty only if both offset cells are.
            EXPECT_EQ(Rows()[0][4] + Rows()[0][5], "");
        }
    }
}

TEST_F(ReadRitTest, EndMarksOfSrtAndX01) {
    struct Case {
        const char* name;
        std::uint8_t type;
        std::vector<std::uint8_t> data;  // written at kData, followed by 0xFF
        const char* size;
    };
    // Two whole groups without 0xFF as second byte, so neither can end the srt and the tail under
    // test starts at a group boundary, 8.
    const std::vector<std::uint8_t> notes = {0x10, 0x20, 0x30, 0x40, 0x11, 0x21, 0x31, 0x41};
    const auto srt = [&notes](std::initializer_list<std::uint8_t> tail) {
        std::vector<std::uint8_t> data = notes;
        data.insert(data.end(), tail);
        return data;
    };
    // Sizes include the end mark: 8 bytes of notes and a valid group give 12, while a near miss is
    // passed over and the next group gives 16. An x01 is searched in steps of two, so in the last
    // case the zeros at 3 are missed and those at 10 give 14.
    const Case cases[] = {
        {"srt ends with FC FF xx 00", RingType::Srt, srt({0xFC, 0xFF, 0x12, 0x00}), "12"},
        {"srt ends with FD FF xx 00", RingType::Srt, srt({0xFD, 0xFF, 0x12, 0x00}), "12"},
        {"srt ends with xx FF 00 00", RingType::Srt, srt({0x20, 0xFF, 0x00, 0x00}), "12"},
        {"FA FF 00 00 does not end an srt", RingType::Srt, srt({0xFA, 0xFF, 0x00, 0x00, 0xFC, 0xFF, 0, 0}), "16"},
        {"xx FF 12 00 does not end an srt", RingType::Srt, srt({0x20, 0xFF, 0x12, 0x00, 0xFC, 0xFF, 0, 0}), "16"},
        {"FC FF 00 01 does not end an srt", RingType::Srt, srt({0xFC, 0xFF, 0x00, 0x01, 0xFC, 0xFF, 0, 0}), "16"},
        {"x01 ends with 05 00 00 00", RingType::X01, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x05, 0, 0, 0}, "10"},
        {"06 00 00 00 does not end an x01", RingType::X01, {0x11, 0x11, 0x06, 0, 0, 0, 0x02, 0, 0, 0}, "10"},
        {"an x01 end mark at an odd distance does not count",
         RingType::X01,
         {0x11, 0x11, 0x11, 0x00, 0x00, 0x00, 0x00, 0x11, 0x11, 0x11, 0x00, 0x00, 0x00, 0x00},
         "14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session = Session();
        ImageBuilder image;
        image.Entry(kRit, 1, c.type, image.Pointer(kData)).Bytes(kData, c.data);
        Read(image, kRit, 1);
        ASSERT_EQ(Rows().size(), 1u);
        EXPECT_EQ(Rows()[0][6], c.size);
    }
}

TEST_F(ReadRitTest, RingNumbersRunAcrossRitsModulo256) {
    ImageBuilder image;
    image.Rit(kRit, kRit, ffgen::EmptySlots(200));
    // Must come after Rit, as it overwrites entry 3 of the RIT just placed.
    image.Entry(kRit + 8 * 3, 4, RingType::Wav, image.Pointer(0));  // no data: a row, but no record
    image.Rit(0x30000, 0x30000, ffgen::EmptySlots(100));
    Read(image, kRit, 200);
    Read(image, 0x30000, 100);

    // The running number itself does not wrap; only the row cell and the record's number do. Row
    // 299 shows 299 - 256 = 43, which is 2B.
    EXPECT_EQ(ringNumber, 300);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 300u);
    for (const auto& [row, number] :
         {std::pair{0, "00"}, {199, "C7"}, {200, "C8"}, {255, "FF"}, {256, "00"}, {299, "2B"}}) {
        EXPECT_EQ(rows[row][0], number) << "row " << row;
    }
    ASSERT_EQ(session.RingList.size(), 299u);
    EXPECT_EQ(session.RingList[3].num, 4);  // positions in RingList and ring numbers part at the dropped entry
    // With entry 3 dropped, position 255 holds the ring of entry 256, whose number has wrapped to
    // 0.
    EXPECT_EQ(session.RingList[255].num, 0);
}

TEST_F(ReadRitTest, FilterHidesRowsButKeepsRecords) {
    ImageBuilder image;
    image.Rit(kRit, kData,
              {ffgen::Srt(1, 5), ffgen::X01(2, 40), ffgen::EmptySlot(3), ffgen::Wav(1, 100), ffgen::Mid(3, 100),
               ffgen::Mid(5, 100)});
    image.Entry(kRit + 8 * 6, 4, RingType::Wav, image.Pointer(0));  // no data
    image.Rit(0x30000, 0x40000, {ffgen::Srt(5, 5), ffgen::Srt(6, 5)});

    const auto readBoth = [&](bool filter) {
        session = Session();
        ringNumber = 0;
        // Set after the session is replaced, since the new session would otherwise bring back its
        // default options.
        session.options.FilterTab = filter;
        // Seven entries: the six of the list and the one without data placed behind them.
        Read(image, kRit, 7);
        Read(image, 0x30000, 2);
    };
    readBoth(false);
    // A copy, because the second reading replaces the session and its list.
    const std::vector<ring> unfiltered = session.RingList;
    EXPECT_EQ(Rows().size(), 9u);

    readBoth(true);
    std::vector<std::string> shown;
    for (const auto& row : Rows()) shown.push_back(row[0]);
    // Hidden: x01 (01), no data (02, 06), an id already listed (03, 04: also an empty entry's id; 07: from the
    // first RIT).
    EXPECT_EQ(shown, (std::vector<std::string>{"00", "05", "08"}));
    // Equal sizes are asserted first, as the loop indexes both lists.
    ASSERT_EQ(session.RingList.size(), unfiltered.size());
    for (std::size_t i = 0; i < unfiltered.size(); ++i) EXPECT_EQ(Fields(session.RingList[i]), Fields(unfiltered[i]));
}

}  // namespace
}  // namespace tonvale
