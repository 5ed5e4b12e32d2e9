#include "check/check_patch.h"

#include <algorithm>
#include <optional>

#include "check/check_result.h"
#include "check/free_ini_belongs.h"
#include "check/outside_stretches.h"
#include "check/ring_readback.h"
#include "check/rit_check.h"
#include "check/wording.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "packer/image_fit.h"
#include "patch/patch_apply.h"

namespace tonvale {
namespace {

CheckPoint BelongsPoint(const CheckSubject& s) {
    const std::vector<std::string> mismatches = FreeIniMismatches(s.image, s.freeIni);
    if (mismatches.empty()) return {"free.ini fits the image: its base, its RIT and every free block", {}, {}};
    CheckPoint point{.headline = "free.ini does not belong to the image: " +
                                 Counted(std::ssize(mismatches), "mismatch", "mismatches"),
                     .faults = {},
                     .reason = "free.ini was made for another image"};
    for (const std::string& why : mismatches) point.faults.push_back({why, {}});
    return point;
}

// The lines of one kind of fault, under a headline for either case.
CheckPoint LineFaults(const PatchedImage& applied, LineFault::Kind kind, const std::string& ok, const std::string& bad,
                      const std::string& reason) {
    CheckPoint point;
    for (const LineFault& f : applied.faults)
        if (f.kind == kind) point.faults.push_back({"line " + std::to_string(f.line) + ": " + f.why, {f.line}});
    if (point.faults.empty()) {
        point.headline = ok;
    } else {
        point.headline = bad + ": " + Counted(std::ssize(point.faults), "line");
        point.reason = reason;
    }
    return point;
}

CheckPoint OldBytesPoint(const CheckSubject& s, const PatchedImage& applied) {
    const auto withOld = std::ranges::count_if(s.patch, [](const PatchLine& l) { return !l.oldBytes.empty(); });
    const std::string ok =
        withOld == 0 ? "no line carries old bytes to compare with the image"
                     : "the image holds the old bytes of all " + Counted(withOld, "line") + " that carry them";
    return LineFaults(applied, LineFault::Kind::OldBytes, ok, "lines whose old bytes the image does not hold",
                      "old bytes that the image does not hold");
}

// "line 7", "lines 7, 9, 12", "lines 7, 9, 12 and 4 more".
std::string LinesText(const std::vector<int>& lines) {
    constexpr std::size_t kNamed = 3;
    std::vector<std::string> named;
    for (std::size_t i = 0; i < std::min(lines.size(), kNamed); ++i) named.push_back(std::to_string(lines[i]));
    std::string text = (lines.size() == 1 ? "line " : "lines ") + Joined(named, ", ");
    if (lines.size() > kNamed) text += " and " + std::to_string(lines.size() - kNamed) + " more";
    return text;
}

CheckPoint FreeSpacePoint(const CheckSubject& s) {
    const FreeIni& ini = s.freeIni.values;
    std::vector<ByteStretch> allowed = {{ini.RIT, ini.RIT + std::int64_t{kEntrySize} * ini.NUM - 1}};
    for (const blo& block : s.freeIni.blocks) allowed.push_back({block.start, block.stop});
    std::vector<PatchLine> inside;
    for (const PatchLine& line : s.patch)
        if (line.address >= 0 && line.address + std::ssize(line.newBytes) <= s.image.Size()) inside.push_back(line);

    CheckPoint point;
    for (OutsideStretch& o : OutsideStretches(inside, std::move(allowed))) {
        const std::int64_t count = o.bytes.last - o.bytes.first + 1;
        point.faults.push_back({Hex6(o.bytes.first) + "-" + Hex6(o.bytes.last) + " (" + Counted(count, "byte") +
                                    "), written by " + LinesText(o.lines),
                                std::move(o.lines)});
    }
    if (point.faults.empty()) {
        point.headline = "every written byte lies inside a free block of free.ini or inside the RIT";
    } else {
        point.headline = "written bytes outside the free blocks and the RIT, over firmware that is not free: " +
                         Counted(std::ssize(point.faults), "stretch", "stretches");
        point.reason = "writes outside the free blocks";
    }
    return point;
}

std::string Summary(const CheckSubject& s, const PatchedImage& applied) {
    const auto withOld = std::ranges::count_if(s.patch, [](const PatchLine& l) { return !l.oldBytes.empty(); });
    return "Patch: " + s.patchName + ": " + Counted(std::ssize(s.patch), "data line") + " (" + std::to_string(withOld) +
           " with old bytes) writing " + Counted(applied.bytesWritten, "byte") + ", " +
           std::to_string(applied.bytesChanged) + " of them changed";
}

CheckPoint SharedPoint(const CheckSubject& s) {
    CheckPoint point;
    for (const SharedStretch& shared : SharedStretches(s.patch, s.others)) {
        const std::int64_t count = shared.last - shared.first + 1;
        point.faults.push_back({Hex6(shared.first) + "-" + Hex6(shared.last) + " (" + Counted(count, "byte") +
                                    "), written by line " + std::to_string(shared.line) + " of the patch and by line " +
                                    std::to_string(shared.otherLine) + " of " + s.others[shared.other].name,
                                {shared.line}});
    }
    const std::string others = Counted(std::ssize(s.others), "other patch", "other patches");
    if (point.faults.empty()) {
        point.headline = "no byte that the patch writes is written by the " + others + " too";
    } else {
        point.headline = "bytes that the patch and one of the " + others +
                         " both write: " + Counted(std::ssize(point.faults), "stretch", "stretches");
        point.reason = "bytes that another patch writes too";
    }
    return point;
}

std::string FreeIniSummary(const CheckSubject& s) {
    const FreeIni& ini = s.freeIni.values;
    std::int64_t room = 0;
    // A block whose stop lies before its start adds 0 rather than a negative count; 0x100 to 0x1FF
    // adds 256.
    for (const blo& block : s.freeIni.blocks) room += std::max(0, block.stop - block.start + 1);
    return "Free blocks: " + s.freeIniName + ": the RIT at " + Hex6(ini.RIT) + " with " +
           Counted(ini.NUM, "entry", "entries") + ", " + Counted(std::ssize(s.freeIni.blocks), "free block") + " of " +
           Counted(room, "byte");
}

// The data lines of a patch file; a line that cannot be read is an error naming the file.
Patch ReadPatchLines(const std::string& path) {
    try {
        return ReadPatchFile(ToPath(path));
    } catch (const PatchError& e) {
        throw e.In(path);
    }
}

}  // namespace

CheckResult CheckPatch(const CheckSubject& s) {
    PatchedImage applied = ApplyPatchLines(s.image.Bytes(), s.patch);
    std::vector<std::string> summary = {"Image: " + s.image.Name() + " (" + Counted(s.image.Size(), "byte") + ")",
                                        Summary(s, applied), FreeIniSummary(s)};
    std::vector<CheckPoint> points = {BelongsPoint(s)};
    // A patch that writes nothing is shown only when it does so: the patcher would flash nothing, and a patch
    // whose lines a patcher splits otherwise than this reader may write what no point here looked at.
    if (s.patch.WritesNothing())
        points.push_back({"the patch writes nothing: it holds no data line", {}, "the patch writes nothing"});
    // Pushed one by one, so each is moved in: a list would copy them, every one of their faults with them.
    points.push_back(LineFaults(applied, LineFault::Kind::Outside, "every line writes inside the image",
                                "lines that write outside the image", "writes outside the image"));
    points.push_back(OldBytesPoint(s, applied));
    points.push_back(LineFaults(applied, LineFault::Kind::Contradiction,
                                "no byte is written twice with different values",
                                "lines that write a byte an earlier line wrote with another value",
                                "bytes written twice with different values"));
    points.push_back(FreeSpacePoint(s));
    if (!s.others.empty()) points.push_back(SharedPoint(s));
    const Image patched(std::move(applied.bytes), s.image.Name());
    points.push_back(CheckRit(patched, s.freeIni.values.RIT, s.freeIni.values.NUM));
    if (s.rings != nullptr)
        points.push_back(CheckRingReadback(patched, *s.rings, s.freeIni.values.RIT, s.freeIni.values.NUM));
    return Judged(std::move(summary), s.readerWarnings, std::move(points));
}

CheckResult CheckPatchFiles(const CheckFiles& files) {
    const Image image = Image::Load(ToPath(files.image));
    Patch patch = ReadPatchLines(files.patch);
    std::vector<Patch> otherPatches;
    std::vector<OtherPatch> others;
    for (const std::string& other : files.others) {
        otherPatches.push_back(ReadPatchLines(other));
        others.push_back({other, otherPatches.back().Lines()});
    }

    std::vector<std::string> readerWarnings;
    for (const PatchWarning& w : patch.Warnings())
        readerWarnings.push_back("line " + std::to_string(w.line) + ": " + w.why);

    Log log;  // packing's report of free.ini, which the check does not show
    const FreeIniRead freeIni = ReadFreeIni(files.workDir, log);
    const std::string freeIniName = JoinPath(files.workDir, kFreeIniFileName);
    if (!freeIni.found) throw IoError(freeIniName, "not found");
    if (freeIni.values.RIT == 0) throw IoError(freeIniName, "names no RIT address");
    if (freeIni.values.NUM <= 0) throw IoError(freeIniName, "names no count of RIT entries");

    std::optional<CollectedRings> rings;
    std::optional<PackedSet> set;
    if (!files.rings.empty()) {
        const std::string folder = files.rings.ends_with(kSeparator) ? files.rings : files.rings + kSeparator;
        const std::vector<std::string> stems = RingStems(folder);
        if (stems.empty()) throw IoError(files.rings, "holds no ring files");
        if (stems.size() > 1) {
            std::vector<std::string> sets;
            for (const std::string& stem : stems) sets.push_back(stem + "NN_II");
            throw IoError(files.rings, "holds the ring files of " + std::to_string(stems.size()) + " sets (" +
                                           Joined(sets, ", ") + "); name the folder of the packed set alone");
        }
        std::string unreadable;
        try {
            rings = CollectRingSet(folder, stems.front(), PackerBase(freeIni.values), freeIni.values.NUM);
        } catch (const IoError& e) {
            rings.emplace(CollectedRings{.folder = folder, .rings = {}});
            unreadable = e.what();
        }
        set.emplace(PackedSet{.collected = *rings, .stem = folder + stems.front(), .unreadable = unreadable});
    }
    return CheckPatch({.image = image,
                       .patchName = files.patch,
                       .patch = std::move(patch),
                       .readerWarnings = std::move(readerWarnings),
                       .freeIniName = freeIniName,
                       .freeIni = freeIni,
                       .rings = set ? &*set : nullptr,
                       .others = std::move(others)});
}

}  // namespace tonvale
