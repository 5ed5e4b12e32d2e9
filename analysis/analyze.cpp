#include "analysis/analyze.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analysis/free_blocks.h"
#include "analysis/identify_image.h"
#include "analysis/meter_segments.h"
#include "analysis/read_rit.h"
#include "analysis/ring_space.h"
#include "analysis/rit_search.h"
#include "core/file_io.h"
#include "core/image.h"
#include "core/meter.h"
#include "core/number_text.h"
#include "core/paths.h"

namespace tonvale {
namespace {

// Decodes the first run, or every run with "Log only first RIT" unchecked, into RingList, which it empties
// first, and into the table when there is one, and logs the rings' count and total size.
void DecodeRits(const Image& image, const std::vector<RitRun>& runs, const Options& options,
                std::vector<ring>& RingList, Grid* table, Log& log, Progress& progress) {
    log.Add(";");
    int ringNumber = 0;
    RingList.clear();
    const std::span<const RitRun> chosen = options.CheckFistRIT ? std::span(runs).first(1) : std::span(runs);
    std::size_t entries = 0;
    for (const RitRun& run : chosen) entries += static_cast<std::size_t>(std::max(run.last + 1, 0));
    if (table) table->Reserve(table->RowCount() + static_cast<int>(entries));
    RingList.reserve(entries);
    for (const RitRun& run : chosen) {
        log.Add(";Reading RIT " + Hex6(run.offset) + " data...");
        const RitSource source{
            .run = run, .firstNumber = ringNumber, .base = ImageBase(image), .pageSize = kDefaultPageSize};
        ringNumber = ReadRit(image, source, RingList, options, progress, table);
    }
    if (table) table->SetRowCount(table->RowCount() - 1);

    std::int64_t total = 0;
    for (const ring& r : RingList) total += r.size + (r.offset != r.link ? kHeaderSize : 0);
    log.Add(";success read of " + std::to_string(RingList.size()) +
            " rings. Total size of rings: " + std::to_string(total));
}

// An analysis that finds nothing leaves no rings behind: neither the list nor the table may still describe
// another image, whose offsets would then be read from this one. The meter keeps its picture.
void ForgetRings(Session& session) {
    session.RingList.clear();
    session.ringListFromPatch = false;
    session.table.SetRowCount(1);
    session.table.SetRowCount(2);
    session.table.currentRow = 1;
    session.table.topRow = 1;
}

}  // namespace

Outcome Analyze(Session& session, Ui& ui) {
    const auto chosen = ui.ChooseFile("Select FF for analize", 2);
    if (!chosen) return Outcome::Cancelled;
    const IdleOnReturn idle(session);
    session.openDialogFileName = *chosen;
    session.image.reset();
    session.findings.stopped.clear();
    AnalysisFindings& found = session.findings.analysis;
    found = {};

    session.activePage = Page::Log;
    SetBusy(session);
    // An image of a size that is not supported is never read, however large it is.
    {
        const auto path = ToPath(*chosen);
        InputFile file(path, &session.files);
        found.imageSize = file.Size();
        if (IsSupportedSize(found.imageSize)) session.image = std::make_shared<const Image>(Image::Read(file, path));
    }
    const Image* image = session.image.get();
    const std::string model = image ? IdentifyImage(*image) : std::string();
    found.model = model;
    session.log.Replace(";" + model);
    if (model.empty()) {
        session.log.Add(";FF is NOT SUPPORTED ...");
        ForgetRings(session);
        session.findings.stopped = "the image is not supported";
        return Outcome::Stopped;
    }

    session.RingList.resize(1);
    session.table.SetRowCount(2);
    session.log.Add(";Searching RITs...");
    const std::vector<RitRun> runs =
        SearchRits(*image, kDefaultPageSize, session.options, session.log, session.progress, ui);
    found.rits = runs;
    if (runs.empty()) {
        session.log.Add("Cant find any RITs! Hmm... wrong FF?");
        ForgetRings(session);
        session.findings.stopped = "no RIT found";
        return Outcome::Stopped;
    }

    session.ringListFromPatch = false;
    DecodeRits(*image, runs, session.options, session.RingList, session.shown.table ? &session.table : nullptr,
               session.log, session.progress);
    RingSpace space = ReportRingSpace(*image, session.RingList, session.options, session.log);
    found.gaps = std::move(space.gaps);
    found.ringSpace = std::move(space.stretches);
    if (session.options.SearchFree) {
        session.log.Add("");
        session.log.Add(";Free blocks in FF larger than " + session.options.FreeLen + "b:");
        session.log.Add(";(!May be on FFS_A or EEPROM!)");
        found.freeBlocks = SearchFreeBlocks(*image, session.options, session.log, session.progress);
    }

    if (!session.shown.meter) return Outcome::Done;
    // Without a ring that has data the meter keeps its picture: the old stripes are pixel rows by now and
    // label another table's rings, so they go.
    session.meter.MeterSegs = RingSegments(session.RingList);
    DrawMeter(session.meter);
    return Outcome::Done;
}

}  // namespace tonvale
