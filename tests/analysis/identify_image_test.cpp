/*
 * Checks how an image is recognised and how the analysis command starts. The first tests build an
 * image, identify it and compare the four model bytes returned, or the empty string when size or
 * signature does not fit. The fixture tests run the whole command with scripted dialog answers,
 * which must be set before each run, and then look at the outcome, log, menu and errors.
 */
#include "analysis/identify_image.h"

#include <gtest/gtest.h>

#include "analysis/analyze.h"
#include "core/command.h"
#include "tests/support/permissions.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/ffgen/image_builder.h"

namespace tonvale {
namespace {

using ffgen::ImageBuilder;

std::string Identify(const ImageBuilder& builder) {
    return IdentifyImage(Image(builder.Build(), "ff.bin"));
}

// Both limits are inclusive: 8,000,000 and 16,777,216 bytes are accepted, one byte less or more is
// not. The accepted images carry the signature in their last whole chunk, 6 and 15, so the search
// has to reach that far.
TEST(IdentifyImageTest, SizeBounds) {
    EXPECT_EQ(Identify(ImageBuilder(7'999'999).Signature(0, "C65 ")), "");
    EXPECT_EQ(Identify(ImageBuilder(8'000'000).Signature(6, "S65a")), "S65a");
    EXPECT_EQ(Identify(ImageBuilder(16'777'216).Signature(15, "CX75")), "CX75");
    EXPECT_EQ(Identify(ImageBuilder(16'777'217).Signature(0, "CX75")), "");
}

TEST(IdentifyImageTest, OnlyWholeChunksAreExamined) {
    // 8,000,000 bytes hold 7 whole chunks; the signature place of chunk 7 lies inside the file but is not looked at.
    ImageBuilder builder(8'000'000);
    builder.Text(7 * ffgen::kChunkSize + ffgen::kSignatureOffset, "SIEMENS");
    // Guards the premise: the place is below 8,000,000, so the empty result comes from the
    // incomplete chunk and not from text falling outside the file.
    ASSERT_EQ(7 * ffgen::kChunkSize + ffgen::kSignatureOffset, 7'864'192);
    EXPECT_EQ(Identify(builder), "");
}

TEST(IdentifyImageTest, SignatureMustStandExactlyInPlace) {
    EXPECT_EQ(Identify(ImageBuilder().Text(ffgen::kSignatureOffset, "siemens")), "");
    EXPECT_EQ(Identify(ImageBuilder().Text(ffgen::kSignatureOffset + 1, "SIEMENS")), "");
    EXPECT_EQ(Identify(ImageBuilder().Text(ffgen::kSignatureOffset - 1, "SIEMENS")), "");
    EXPECT_EQ(Identify(ImageBuilder().Text(ffgen::kSignatureOffset, "SIEMEN")), "");
}

TEST(IdentifyImageTest, FirstChunkWinsAndModelBytesAreTakenAsTheyAre) {
    EXPECT_EQ(Identify(ImageBuilder().Signature(5, "late").Signature(2, "earl")), "earl");
    ImageBuilder zeros;
    zeros.Signature(3).Bytes(3 * ffgen::kChunkSize + ffgen::kModelOffset, {0, 0, 0, 0});
    // Built by count because four zero bytes have length 4 and so differ from the empty string
    // that means no match.
    EXPECT_EQ(Identify(zeros), std::string(4, '\0'));
}

class AnalyzeStartTest : public ::testing::Test {
protected:
    Outcome Run() { return RunCommand(session, ui, Analyze); }

    testing::TempDir dir;
    testing::ScriptedUi ui;
    Session session;
};

TEST_F(AnalyzeStartTest, CancelledDialogChangesNothing) {
    session.log.Add("kept");
    session.openDialogFileName = "before.bin";
    // An empty optional is the cancelled dialog. The old log line and file name must survive it,
    // so nothing may be cleared before a file is chosen.
    ui.files = {std::nullopt};
    EXPECT_EQ(Run(), Outcome::Cancelled);
    EXPECT_EQ(session.log.Lines(), std::vector<std::string>{"kept"});
    EXPECT_EQ(session.openDialogFileName, "before.bin");
    EXPECT_EQ(ui.fileTitles, std::vector<std::string>{"Select FF for analize"});
    EXPECT_EQ(ui.fileFilters, std::vector<int>{2});
}

TEST_F(AnalyzeStartTest, UnsupportedImageGivesTwoLinesAndIdle) {
    for (const std::int64_t size : {std::int64_t{1000}, std::int64_t{8'000'000}}) {  // too small; no signature
        ImageBuilder(size, 0x00).WriteTo(dir / "foreign.bin");
        ui.files = {(dir / "foreign.bin").string()};
        session.progress.position = 50;
        EXPECT_EQ(Run(), Outcome::Stopped);
        // Both rounds share the session, so finding just these two lines again after the second
        // run shows that the log does not pile up.
        EXPECT_EQ(session.log.Lines(), (std::vector<std::string>{";", ";FF is NOT SUPPORTED ..."}));
        EXPECT_TRUE(session.menu.analyze && session.menu.quit);
        EXPECT_EQ(session.progress.position, 0);
        EXPECT_EQ(session.activePage, Page::Log);
    }
}

TEST_F(AnalyzeStartTest, ReadOnlyImageIsAnalysedAsUser) {
    TONVALE_SKIP_UNLESS_PERMISSIONS_BIND();
    ImageBuilder().Signature(0, "C65 ").WriteTo(dir / "ro.bin");
    std::filesystem::permissions(dir / "ro.bin", std::filesystem::perms::owner_read);
    ui.files = {(dir / "ro.bin").string()};
    EXPECT_EQ(Run(), Outcome::Stopped);  // read and searched: a signature alone holds no RIT
    ASSERT_FALSE(session.log.Lines().empty());
    EXPECT_EQ(session.log.Lines().front(), ";C65 ");
    EXPECT_EQ(session.log.Lines().back(), "Cant find any RITs! Hmm... wrong FF?");
    EXPECT_TRUE(ui.errors.empty());
}

TEST_F(AnalyzeStartTest, MissingImageOrFolderIsAnErrorThenIdle) {
    for (const auto& path : {dir / "missing.bin", dir.Path()}) {
        SCOPED_TRACE(path.string());
        ui.errors.clear();
        ui.files = {path.string()};
        EXPECT_EQ(Run(), Outcome::Failed);
        ASSERT_EQ(ui.errors.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so the path must be a
        // prefix while the rest of the message stays open.
        EXPECT_EQ(ui.errors[0].rfind(path.string() + ": ", 0), 0u) << ui.errors[0];
        EXPECT_TRUE(session.menu.analyze && session.menu.quit);
    }
}

}  // namespace
}  // namespace tonvale
