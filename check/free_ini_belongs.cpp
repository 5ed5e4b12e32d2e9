#include "check/free_ini_belongs.h"

#include <algorithm>
#include <optional>

#include "analysis/erased_run.h"
#include "analysis/identify_image.h"
#include "analysis/read_rit.h"
#include "analysis/rit_entry.h"
#include "analysis/rit_search.h"
#include "check/wording.h"
#include "core/number_text.h"
#include "core/ui.h"
#include "packer/image_fit.h"

namespace tonvale {
namespace {

// The RITs the analysis finds are taken with at least this many entries, or with as many as free.ini's RIT
// where that has fewer: the analysis's own default least count.
constexpr std::int32_t kLeastRitEntries = 100;

// The front end of a search that nobody watches.
class UnseenUi final : public Ui {
public:
    std::optional<std::string> ChooseFile(const std::string&, int) override { return std::nullopt; }
    std::optional<std::string> ChooseFolder(const std::string&) override { return std::nullopt; }
    void Pump() override {}
    [[nodiscard]] bool PumpsNothing() const override { return true; }
    void ShowError(const std::string&) override {}
    void OfferOpenPatch(const std::string&) override {}
};

std::string Stretch(std::int64_t first, std::int64_t last) {
    return Hex6(first) + "-" + Hex6(last);
}

// How many entries the run that begins at `at` holds, measured as the RIT search measures a run: its first two
// entries follow no id, each later one the id of the entry before it.
std::int64_t RunLength(const Image& image, std::int64_t at) {
    const std::int32_t base = ImageBase(image);
    std::uint8_t previousId = kNoPreviousId;
    std::int64_t cursor = at;
    const auto accepted = [&] {
        return IsRitEntry(previousId, image.Slice(cursor, kEntrySize).first<kEntrySize>(), base, kDefaultPageSize);
    };
    if (cursor >= image.Size() - 16 || !accepted()) return 0;
    for (cursor += kEntrySize; cursor < image.Size() - 16 && accepted(); cursor += kEntrySize)
        previousId = image.At(cursor);
    return (cursor - at) / kEntrySize;
}

// A count as free.ini holds it: its first three decimal digits.
std::int64_t AsFreeIniCount(std::int64_t count) {
    return std::stoll(std::to_string(count).substr(0, 3));
}

std::optional<std::string> RitMismatch(const Image& image, const FreeIni& ini) {
    if (ini.NUM <= 0) return "free.ini names no RIT entries (NUM:" + std::to_string(ini.NUM) + ")";
    const std::int64_t end = ini.RIT + std::int64_t{kEntrySize} * ini.NUM;
    if (ini.RIT < 0 || end > image.Size())
        return "free.ini's RIT " + Stretch(ini.RIT, end - 1) + " lies outside the image (" +
               Counted(image.Size(), "byte") + ")";
    const std::int64_t count = RunLength(image, ini.RIT);
    if (count == 0) return "the image holds no RIT entry at free.ini's RIT address " + Hex6(ini.RIT);
    if (AsFreeIniCount(count) != ini.NUM)
        return "the image's RIT at " + Hex6(ini.RIT) + " holds " + Counted(count, "entry", "entries") +
               ", free.ini names " + std::to_string(ini.NUM);
    return std::nullopt;
}

// The first and the last byte of ring data and headers of the RITs the analysis finds, and of free.ini's RIT
// when the image holds it; nothing when they hold no ring with data.
std::optional<std::pair<std::int64_t, std::int64_t>> RingSpan(const Image& image, const FreeIni& ini,
                                                              bool withFreeIniRit) {
    Options options;
    options.MinNumRing = std::to_string(std::clamp(ini.NUM, 1, kLeastRitEntries));
    Log log;
    Progress progress;
    UnseenUi ui;
    std::vector<RitRun> runs = SearchRits(image, kDefaultPageSize, options, log, progress, ui);
    if (withFreeIniRit) runs.push_back({ini.RIT, ini.NUM - 1});
    std::optional<std::pair<std::int64_t, std::int64_t>> span;
    const std::int32_t base = ImageBase(image);
    for (const RitRun& run : runs) {
        std::vector<ring> rings;
        ReadRit(image, {.run = run, .firstNumber = 0, .base = base}, rings, options, progress);
        for (const ring& r : rings) {
            if (r.size == 0) continue;
            const std::int64_t first = std::min(r.offset, r.link);
            const std::int64_t last = std::max<std::int64_t>(r.offset + std::int64_t{r.size}, r.link + kHeaderSize) - 1;
            if (!span) span = {first, last};
            span->first = std::min(span->first, first);
            span->second = std::max(span->second, last);
        }
    }
    return span;
}

// The first byte of the block that lies outside the ring span and is not erased, or nothing.
std::optional<std::int64_t> FirstForeignByte(const Image& image, const blo& block,
                                             const std::optional<std::pair<std::int64_t, std::int64_t>>& span) {
    std::int64_t at = block.start;
    while (at <= block.stop) {
        if (span && at >= span->first && at <= span->second) {
            at = span->second + 1;
            continue;
        }
        const std::int64_t until =
            span && at < span->first ? std::min<std::int64_t>(block.stop, span->first - 1) : block.stop;
        const auto erased = static_cast<std::int64_t>(ErasedRunLength(image.Slice(at, until - at + 1)));
        if (at + erased <= until) return at + erased;
        at = until + 1;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> FreeIniMismatches(const Image& image, const FreeIniRead& freeIni) {
    const FreeIni& ini = freeIni.values;
    std::vector<std::string> mismatches;
    const std::int32_t base = PackerBase(ini);
    if (const std::int64_t expected = std::int64_t{kAddressSpaceEnd} - base; image.Size() != expected)
        mismatches.push_back("the image holds " + std::to_string(image.Size()) + " bytes, but free.ini's base " +
                             Hex6(base) + " belongs to an image of " + std::to_string(expected) + " bytes");
    const std::optional<std::string> rit = RitMismatch(image, ini);
    if (rit) mismatches.push_back(*rit);

    const auto span = RingSpan(image, ini, !rit);
    for (const blo& block : freeIni.blocks) {
        if (block.start < 0 || block.stop >= image.Size()) {
            mismatches.push_back("free.ini's block " + Stretch(block.start, block.stop) + " lies outside the image (" +
                                 Counted(image.Size(), "byte") + ")");
        } else if (const auto foreign = FirstForeignByte(image, block, span)) {
            mismatches.push_back("free.ini's block " + Stretch(block.start, block.stop) + " holds at " +
                                 Hex6(*foreign) +
                                 " a byte that is neither ring data, a gap between rings nor "
                                 "erased flash");
        }
    }
    return mismatches;
}

}  // namespace tonvale
