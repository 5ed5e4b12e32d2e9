#include "packer/compress.h"

#include "core/paths.h"
#include "packer/collect_rings.h"
#include "packer/free_ini.h"
#include "packer/pack_report.h"
#include "packer/page_split.h"
#include "packer/patch_writer.h"
#include "packer/place_ring.h"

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
        current.entry = RIT + current.num * kEntrySize;
        if (current.size == 0) session.log.Add("Not found " + current.name);
        PlaceRing(session, r, placement, files);
        if (placement.stop) {
            session.log.Add("STOPED: No space in blocks to pack rings!!!!");
            return false;
        }
    }
    return true;
}

}  // namespace

Outcome Compress(Session& session, Ui& ui) {
    SetBusy(session);
    session.RingList.clear();
    session.ringListFromPatch = true;  // whatever happens now, RingList no longer describes the analysed image
    const FreeIni ini = ReadFreeIni(session);
    if (ini.RIT == 0 || ini.MUL <= 0) {
        SetIdle(session);
        session.menu.compress = false;
        return Outcome::Stopped;
    }
    session.log.Replace("");

    // A "STR:" line names the image's base, also when it is 0 (a 16 MiB image).
    const std::int32_t base = ini.hasSTR ? ini.STR : kDefaultPackerBase;
    RingFiles files;
    const std::string ringDir = CollectRings(session, ui, base, ini.NUM, files);
    if (ringDir.empty()) {
        SetIdle(session);
        return Outcome::Cancelled;
    }
    if (session.RingList.empty()) {
        session.log.Add("No rings to pack");
        SetIdle(session);
        return Outcome::Stopped;
    }
    MergeBlocks(session, ini.RIT, ini.NUM);

    SplitAtPages(session.BlockList, ini.MUL);
    Placement placement{.MUL = ini.MUL,
                        .base = base,
                        .newRit = PrefilledRit(session, ini.NUM, ini.MUL, base),
                        .byteTotal = 0,
                        .stop = false};
    if (!PlaceRings(session, ui, ini.RIT, placement, files)) {
        SetIdle(session);
        return Outcome::Stopped;
    }

    ReportPacking(session, session.RingList.size(), placement.byteTotal);
    if (session.options.FillFree) FillFreeSpace(session.BlockList);
    const std::string patchPath = JoinPath(session.WorkDir, kPatchFileName);
    WritePatch(patchPath, ringDir, ini.RIT, placement.newRit, session.BlockList);
    SetIdle(session);
    ShowPackedTable(session);
    if (session.options.AskExit) ui.OfferOpenPatch(patchPath);
    return Outcome::Done;
}

}  // namespace tonvale
