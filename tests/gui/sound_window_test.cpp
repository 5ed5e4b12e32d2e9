// Playing a ring from the table and replacing one with a sound, without a sound card: the player's output
// records what it is given.
#include <filesystem>

#include <QAction>
#include <QMessageBox>
#include <QTest>

#include "app/decoding_player.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/records.h"
#include "sound/midi_file.h"
#include "sound/sound_file.h"
#include "tests/gui/gui_suites.h"
#include "tests/gui/window_fixture.h"
#include "tests/sound/sound_fixtures.h"
#include "tools/ffgen/image_builder.h"
#include "tools/ffgen/ring_set.h"
#include "views/qt/text.h"

namespace tonvale::testing {
namespace {

// Keeps what it was asked to play; it plays until stopped or ended by the test.
class RecordingOutput final : public PcmOutput {
public:
    struct Record {
        std::vector<Pcm> played;
        int stops = 0;
        RingPlayer::Ended ended;
    };
    explicit RecordingOutput(Record& record) : record_(record) {}

    std::optional<std::string> Start(const Pcm& pcm, RingPlayer::Ended ended) override {
        record_.played.push_back(pcm);
        record_.ended = std::move(ended);
        playing_ = true;
        return std::nullopt;
    }
    void Stop() override {
        if (playing_) ++record_.stops;
        playing_ = false;
    }
    bool Playing() const override { return playing_; }

private:
    Record& record_;
    bool playing_ = false;
};

// An image whose RIT holds a wav ring of a 440 Hz tone in IMA ADPCM, a mid ring of one A4 note, a srt and empty
// slots, analysed in the window.
struct SoundWork {
    SoundWork() {
        const std::vector<std::uint8_t> wav = EncodeWav(Sine(440, 0.5, 8000), WavEncoding::ImaAdpcm);
        const std::vector<std::uint8_t> mid = OneNoteMidi(69, 0.5);
        std::vector<ffgen::Ring> rings = {ffgen::Srt(0x01, 12), ffgen::Wav(0x02, std::ssize(wav)),
                                          ffgen::Mid(0x03, std::ssize(mid))};
        const std::vector<ffgen::Ring> empty = ffgen::EmptySlots(12);
        rings.insert(rings.end(), empty.begin(), empty.end());
        ffgen::ImageBuilder image;
        image.Signature();
        const ffgen::PlacedRit rit = image.Rit(0x10000, 0x20000, rings);
        image.Bytes(rit.rings[1].offset, wav).Bytes(rit.rings[2].offset, mid);
        image.WriteTo(fixture.work / "ff.bin");
        fixture.session.options.MinNumRing = "10";
        fixture.ui.files.push_back(ToText(fixture.work / "ff.bin"));
        fixture.Start();
        fixture.ClickMenu("extract1");
    }

    // Makes the table row of the ring with this type text the current one, as a click on it does.
    void Select(const char* type) {
        const Grid& grid = fixture.session.table;
        for (int row = 1; row < grid.RowCount(); ++row)
            if (grid.Cell(2, row) == type) {
                auto* table = fixture.Find<RingTableView>("RTable");
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, CellCentre(table, row, 0));
                QCOMPARE(grid.currentRow, row);
                return;
            }
        QFAIL(type);
    }

    // The window's player made to record.
    RecordingOutput::Record& Record() {
        fixture.Window().SetPlayer(std::make_unique<DecodingPlayer>(std::make_unique<RecordingOutput>(record)));
        return record;
    }

    WindowFixture fixture;
    RecordingOutput::Record record;
};

class SoundWindowTest final : public QObject {
    Q_OBJECT
private slots:
    void playAndStopAWavAndAMidRing() {
        SoundWork work;
        RecordingOutput::Record& record = work.Record();
        QAction* play = work.fixture.Action("play1");
        const struct {
            const char* type;
            int rate;
            int channels;
        } rings[] = {{"wav", 8000, 1}, {"mid", 22050, 2}};
        for (const auto& ring : rings) {
            work.Select(ring.type);
            QVERIFY(play->isEnabled());
            QCOMPARE(play->text(), QStringLiteral("&play\tSpace"));
            play->trigger();
            const Pcm& pcm = record.played.back();
            QCOMPARE(pcm.rate, ring.rate);
            QCOMPARE(pcm.channels, ring.channels);
            QVERIFY2(pcm.Seconds() >= 0.45, ring.type);
            QVERIFY2(std::abs(StrongestFrequency(pcm, 50, 2000, 0.1) - 440) < 440 * 0.03, ring.type);
            QCOMPARE(play->text(), QStringLiteral("&stop\tSpace"));
            // A second press stops.
            const int stops = record.stops;
            play->trigger();
            QCOMPARE(record.stops, stops + 1);
            QCOMPARE(play->text(), QStringLiteral("&play\tSpace"));
        }
        QCOMPARE(record.played.size(), std::size_t{2});

        // Space on the table plays the current row and stops it; a sound that ends by itself ends the playing.
        auto* table = work.fixture.Find<RingTableView>("RTable");
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Space);
        QCOMPARE(record.played.size(), std::size_t{3});
        QCOMPARE(play->text(), QStringLiteral("&stop\tSpace"));
        QTest::keyClick(table, Qt::Key_Space);
        QCOMPARE(play->text(), QStringLiteral("&play\tSpace"));
        QVERIFY(work.fixture.ui.errors.empty());
    }

    void whatCannotBePlayedSaysWhyAndPlaysNothing() {
        SoundWork work;
        RecordingOutput::Record& record = work.Record();
        QAction* play = work.fixture.Action("play1");
        const std::string why =
            "an srt ring cannot be played: nothing says how its notes are coded, only where it ends";
        work.Select("srt (12)");
        QVERIFY(!play->isEnabled());
        QCOMPARE(play->toolTip(), ToQString(why));
        QVERIFY(!work.fixture.Action("replacewithsound1")->isEnabled());
        QTest::keyClick(work.fixture.Find<RingTableView>("RTable"), Qt::Key_Space);
        QVERIFY(record.played.empty());
        QCOMPARE(work.fixture.ui.errors, std::vector<std::string>{why});

        // After a packing run the table shows where the patch puts the rings, which the image does not hold.
        WriteFileBytes(work.fixture.work / "free.ini", "RIT:010000\r\nNUM:3\r\n300000-30FFFF ;65536\r\n");
        ffgen::RingSet("C65").Ring(0, 1, "wav", 300).Ring(1, 2, "mid", 200).WriteTo(work.fixture.work / "set");
        work.fixture.session.options.AskExit = false;
        work.fixture.ui.files.push_back(ToText(work.fixture.work / "set" / "C65_00_01.wav"));
        work.fixture.ClickMenu("compress1");
        QVERIFY(work.fixture.session.ringListFromPatch);
        work.Select("wav");
        QVERIFY(!play->isEnabled());
        QVERIFY(
            play->toolTip().startsWith(QStringLiteral("The table shows where the last packing run puts the rings")));
        QTest::keyClick(work.fixture.Find<RingTableView>("RTable"), Qt::Key_Space);
        QVERIFY(record.played.empty());
        QCOMPARE(work.fixture.ui.errors.size(), std::size_t{2});
    }

    // The machine's own player with no sound device (the tests' session reaches no sound server): a short
    // message, and the window goes on.
    void withoutASoundDeviceAMessageAndNoHang() {
        SoundWork work;
        QAction* play = work.fixture.Action("play1");
        std::vector<std::string>& errors = work.fixture.ui.errors;
        for (const char* type : {"wav", "mid"}) {
            work.Select(type);
            const std::size_t before = errors.size();
            play->trigger();
            // Either the device is missing and says so, at once or soon, or a device plays and a second press
            // stops (with a sound server that has a null sink, say).
            QTRY_VERIFY_WITH_TIMEOUT(errors.size() > before || play->text() == QStringLiteral("&stop\tSpace"), 5000);
            if (errors.size() == before) {
                play->trigger();
            } else {
                QCOMPARE(errors.size(), before + 1);
                QVERIFY2(errors.back().size() < 120, errors.back().c_str());
            }
            QCOMPARE(play->text(), QStringLiteral("&play\tSpace"));
            QVERIFY(play->isEnabled());
        }
    }

    void replaceWritesTheFittedRingAndMovesTheOthersOfItsNumberAside() {
        SoundWork work;
        const std::filesystem::path folder = work.fixture.work / "rings";
        std::filesystem::create_directories(folder);
        const ring wavRing = *std::find_if(work.fixture.session.RingList.begin(), work.fixture.session.RingList.end(),
                                           [](const ring& r) { return r.type == RingType::Wav; });
        const std::string number = Hex2(wavRing.num);
        const std::string own = "ff_" + number + "_" + Hex2(wavRing.id) + ".wav";
        const std::string other = "ff_" + number + "_7F.mid";
        const std::string neighbour = "ff_7E_01.wav";
        for (const std::string& name : {own, other, neighbour}) WriteFileBytes(folder / name, "old " + name);
        WriteSoundFile(work.fixture.work / "song.flac", Sine(660, 10.0, 44100, 2), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);

        work.Select("wav");
        work.fixture.ui.files.push_back(ToText(work.fixture.work / "song.flac"));
        work.fixture.ui.folders.push_back(ToText(folder));
        work.fixture.Action("replacewithsound1")->trigger();
        QVERIFY2(work.fixture.ui.errors.empty(), Joined(work.fixture.ui.errors).toUtf8().constData());

        const std::string text = ReadFileBytes(folder / own);
        const std::vector<std::uint8_t> ring(text.begin(), text.end());
        QVERIFY(ring.size() <= 16384);
        const auto format = WavFormatOf(ring);
        QVERIFY(format);
        QCOMPARE(format->encoding, WavEncoding::ImaAdpcm);  // as the image's own wav ring
        QCOMPARE(format->channels, 1);
        QCOMPARE(ReadFileBytes(folder / "replaced" / own), "old " + own);
        QCOMPARE(ReadFileBytes(folder / "replaced" / other), "old " + other);
        QVERIFY(!std::filesystem::exists(folder / other));
        QCOMPARE(ReadFileBytes(folder / neighbour), "old " + neighbour);
        auto* done = work.fixture.Window().findChild<QMessageBox*>(QStringLiteral("ReplaceDone"));
        QVERIFY(done);
        QVERIFY(done->text().startsWith(ToQString("Wrote " + ToText(folder / own) + ": ")));

        // A mid ring takes a MIDI file: a sound is refused and nothing is moved.
        work.Select("mid");
        work.fixture.ui.files.push_back(ToText(work.fixture.work / "song.flac"));
        work.fixture.ui.folders.push_back(ToText(folder));
        work.fixture.Action("replacewithsound1")->trigger();
        QCOMPARE(work.fixture.ui.errors.size(), std::size_t{1});
        QVERIFY2(
            QString::fromStdString(work.fixture.ui.errors[0]).contains(QStringLiteral("a mid ring takes a MIDI file")),
            work.fixture.ui.errors[0].c_str());
        QCOMPARE(ReadFileBytes(folder / neighbour), "old " + neighbour);
    }
};

}  // namespace

std::unique_ptr<QObject> MakeSoundWindowTest() {
    return std::make_unique<SoundWindowTest>();
}

}  // namespace tonvale::testing

#include "sound_window_test.moc"
