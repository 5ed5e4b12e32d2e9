#include "packer/compress.h"

#include <optional>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/meter.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "packer/block_bytes.h"
#include "packer/collect_rings.h"
#include "packer/find_duplicates.h"
#include "packer/free_ini.h"
#include "packer/image_fit.h"
#include "packer/merge_blocks.h"
#include "packer/pack_report.h"
#include "packer/packed_table.h"
#include "packer/page_split.h"
#include "packer/place_ring.h"
#include "packer/shared_bytes.h"
#include "patch/patch_writer.h"

namespace tonvale {
namespace {

// Places every ring of RingList, largest first. False when one found no block with room: the run stops there.
bool PlaceRings(Session& session, Ui& ui, std::int32_t RIT, Placement& placement, RingFiles& files) {
    session.progress.max = static_cast<int>(session.RingList.size());
    session.progress.min = 0;
    for (std::size_t r = 0; r < session.RingList.size(); ++r) {
        ui.Pump();
        session.progress.position = static_cast<int>(r);
        ring& current = session.RingList[r];
        // The entry's address follows from the ring's number, not from its place in the list,
        // which is ordered by size: number 3 gets RIT + 3 * kEntrySize wherever it stands.
        current.entry = RIT + current.num * kEntrySize;
        if (current.size == 0) session.log.Add("Not found " + current.name);
        if (!PlaceRing(session.RingList, r, session.BlockList, placement, files, session.log)) {
            session.log.Add("STOPED: No space in blocks to pack rings!!!!");
            return false;
        }
    }
    return true;
}

// The packing run up to the written patch and the table of the packed rings; it ends with the shell idle.
Outcome PackRings(Session& session, Ui& ui) {
    const IdleOnReturn idle(session);
    SetBusy(session);
    session.RingList.clear();
    session.ringListFromPatch = true;  // whatever happens now, RingList no longer describes the analysed image
    session.image.reset();
    session.findings.stopped.clear();
    session.findings.pack = {};
    // Another run packing into the same folder would write the same patch and its temporary files.
    const FolderLock workFolder(ToPath(session.WorkDir.empty() ? CurrentDirText() : session.WorkDir));
    const FreeIni ini = LoadFreeIni(session.WorkDir, session.BlockList, session.log, &session.files).values;
    if (ini.RIT == 0 || ini.MUL <= 0) {
        session.keepCompressDisabled = true;
        session.findings.stopped = "free.ini is missing or names no RIT address or page size";
        return Outcome::Stopped;
    }
    session.log.Replace("");

    const std::int32_t base = PackerBase(ini);
    std::optional<Image> image;
    if (!session.patchImage.empty())
        image = LoadFittingImage(session.patchImage, ini, session.BlockList, &session.files);
    auto collected = CollectRings(ui, session.openDialogFileName, session.log, base, ini.NUM, &session.files);
    if (!collected) return Outcome::Cancelled;
    session.RingList = std::move(collected->rings);
    RingFiles files(&session.files);
    FindDuplicates(session.RingList, files, session.options, session.log, session.progress, ui);
    if (session.RingList.empty()) {
        session.log.Add("No rings to pack");
        session.findings.stopped = "no rings to pack";
        return Outcome::Stopped;
    }
    MergeBlocks(session.BlockList, ini.RIT, ini.NUM, session.log, MergePasses::UntilNoneJoins);

    const std::int64_t pieces = PiecesAfterSplit(session.BlockList, ini.MUL);
    if (pieces > kMaxSplitPieces)
        throw IoError(JoinPath(session.WorkDir, kFreeIniFileName),
                      "its page size MUL:" + Hex6(ini.MUL) + " splits the free blocks into " + std::to_string(pieces) +
                          " pieces, more than the " + std::to_string(kMaxSplitPieces) +
                          " a packing run takes; nothing was packed");
    SplitAtPages(session.BlockList, ini.MUL);
    Placement placement{.MUL = ini.MUL,
                        .base = base,
                        .newRit = PrefilledRit(session.RingList, session.BlockList, ini.NUM, ini.MUL, base),
                        .byteTotal = 0,
                        .rooms = {}};
    if (!PlaceRings(session, ui, ini.RIT, placement, files)) {
        session.findings.stopped = "no room in the free blocks for every ring";
        return Outcome::Stopped;
    }
    RefuseSharedBytes(session.RingList);

    ReportPacking(session.log, session.BlockList, session.RingList.size(), placement.byteTotal);
    if (session.shown.meter) {
        session.meter.MeterSegs = PackedSegs(session.BlockList, session.RingList);
        DrawMeter(session.meter);
    }
    const std::string patchPath = JoinPath(session.WorkDir, kPatchFileName);
    BlockBytes placed(session.RingList, placement.MUL, placement.base, files);
    const std::int64_t dataLines = WritePatch(
        patchPath, collected->folder, ini.RIT, placement.newRit, session.BlockList,
        [&placed](const blo& block) { return placed.Of(block); }, session.options.FillFree,
        image ? image->Bytes() : std::span<const std::uint8_t>(), &session.files);
    session.findings.pack = {.patchPath = patchPath, .dataLines = dataLines, .oldBytes = image.has_value()};
    if (session.shown.table) ShowPackedTable(session.table, session.RingList);
    return Outcome::Done;
}

}  // namespace

Outcome Compress(Session& session, Ui& ui) {
    const Outcome outcome = PackRings(session, ui);
    // The offer comes from an idle shell: the patch is written and the program may close.
    if (outcome == Outcome::Done && session.options.AskExit)
        ui.OfferOpenPatch(JoinPath(session.WorkDir, kPatchFileName));
    return outcome;
}

}  // namespace tonvale
