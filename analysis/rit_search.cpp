#include "analysis/rit_search.h"

#include <optional>
#include <string>

#include "analysis/identify_image.h"
#include "analysis/option_values.h"
#include "analysis/rit_entry.h"
#include "core/number_text.h"

namespace tonvale {
namespace {

constexpr std::int64_t kProbesPerStep = 4;
constexpr std::int64_t kStepSpan = 44;         // the bytes an outer step's four probes cover, strides aside
constexpr std::int64_t kLastProbeOfStep = 36;  // where the step's fourth probe lies, from its first
// The probes of one outer step share a cache line or two, and the next step's lie 44 + 8M bytes on. The image
// was just read in and its lines come from memory: asking for them well ahead (some 100 KiB at the default M)
// keeps the search from waiting on memory at every step.
constexpr std::int64_t kPrefetchSteps = 128;

class Search {
public:
    Search(const Image& image, std::int32_t pageSize, const Options& options, Log& log, Progress& progress, Ui& ui)
        : bytes_(image.Bytes().data()),
          size_(image.Size()),
          base_(ImageBase(image)),
          pageSize_(pageSize),
          options_(options),
          log_(log),
          progress_(progress),
          ui_(ui),
          pumps_(!ui.PumpsNothing()) {}

    std::vector<RitRun> Run() {
        progress_.min = 0;
        progress_.max = static_cast<int>(size_);
        // Locals, not members: a pump is a call after which members must be read again.
        const std::int64_t lastProbe = size_ - 32;
        std::int64_t stride = kEntrySize * M();
        std::int64_t cursor = stride;
        while (cursor < lastProbe) {
            Prefetch(cursor + kPrefetchSteps * (kStepSpan + stride));
            if (!pumps_ && cursor + kLastProbeOfStep <= lastProbe && !StepHasCandidate(cursor)) {
                // Unwatched, a step none of whose probes can pass ends where its probes would have left it.
                progress_.position = static_cast<int>(cursor + kLastProbeOfStep);
                cursor += kStepSpan;
            } else {
                // Four probes, one at each even offset modulo 8, then a stride of M entries.
                for (std::int64_t i = 0; i < kProbesPerStep; ++i) {
                    cursor += 2 * i;
                    if (cursor > lastProbe) break;
                    if (pumps_) ui_.Pump();
                    progress_.position = static_cast<int>(cursor);
                    const bool hit = Accepted(cursor);
                    cursor += kEntrySize;
                    if (hit) cursor = ProcessHit(cursor);
                }
            }
            if (pumps_) stride = kEntrySize * M();  // unwatched, nothing can edit M: the stride stays
            cursor += stride;
        }
        return std::move(runs_);
    }

private:
    // M is read anew at each use, so an edit made while the search pumps takes effect at once; its text is
    // parsed again only when it changed.
    std::int64_t M() {
        if (!minCountText_ || *minCountText_ != options_.MinNumRing) {
            minCount_ = MinRingCount(options_);
            minCountText_ = options_.MinNumRing;
        }
        return minCount_;
    }

    // Whether a probe of the step from at can pass: its entry's bytes 1 and 3 are zero.
    [[nodiscard]] bool StepHasCandidate(std::int64_t at) const {
        const std::uint8_t* const step = bytes_ + at;
        return (step[1] | step[3]) == 0 || (step[11] | step[13]) == 0 || (step[23] | step[25]) == 0 ||
               (step[37] | step[39]) == 0;
    }

    void Prefetch(std::int64_t at) const {
        if (at + kStepSpan > size_) return;
        __builtin_prefetch(bytes_ + at);
        __builtin_prefetch(bytes_ + at + kStepSpan - 1);
    }

    // at lies at most S - 16: the entry's 8 bytes are inside the image.
    bool Accepted(std::int64_t at) const {
        return IsRitEntryProbe(previousId_, std::span<const std::uint8_t, kEntrySize>(bytes_ + at, kEntrySize), base_,
                               pageSize_);
    }

    // Measures the runs from M entries before the probe up to the probe's end; returns where the probes go on.
    std::int64_t ProcessHit(std::int64_t hitEnd) {
        std::int64_t cursor = hitEnd - kEntrySize * M();
        previousId_ = kNoPreviousId;
        while (cursor < hitEnd) {
            // The skip stops at the hit's end: unbounded, it could run far past real RITs at this alignment.
            // The hit's end lies below S - 16, so every entry skipped lies inside the image.
            while (cursor < hitEnd && !Accepted(cursor)) cursor += kEntrySize;
            if (cursor >= hitEnd) break;
            const std::int64_t runStart = cursor;
            cursor += kEntrySize;  // the run's first entry leaves the previous id as it is
            while (cursor < size_ - 16 && Accepted(cursor)) {
                previousId_ = bytes_[cursor];
                cursor += kEntrySize;
            }
            const std::int64_t count = (cursor - runStart) / kEntrySize;
            if (count >= M()) Report(runStart, cursor, count);
        }
        return cursor;
    }

    void Report(std::int64_t runStart, std::int64_t runEnd, std::int64_t count) {
        log_.Add(std::string(";") + Hex6(runStart) + "-" + Hex6(runEnd) + " ;" + std::to_string(count) + " rings");
        if (runs_.empty()) {
            log_.Add("RIT:" + Hex6(runStart));
            log_.Add("NUM:" + std::to_string(count));
            if (base_ != kDefaultPackerBase) log_.Add("STR:" + Hex6(base_));
        }
        if (runs_.size() < kMaxRits)
            runs_.push_back({static_cast<std::int32_t>(runStart), static_cast<std::int32_t>(count - 1)});
    }

    const std::uint8_t* const bytes_;
    const std::int64_t size_;
    const std::int32_t base_;
    const std::int32_t pageSize_;
    const Options& options_;
    Log& log_;
    Progress& progress_;
    Ui& ui_;
    const bool pumps_;  // false: the Ui's pumps do nothing, and the search leaves them out
    std::uint8_t previousId_ = kNoPreviousId;
    std::vector<RitRun> runs_;
    std::optional<std::string> minCountText_;  // the text minCount_ was parsed from
    std::int64_t minCount_ = 0;
};

}  // namespace

std::vector<RitRun> SearchRits(const Image& image, std::int32_t pageSize, const Options& options, Log& log,
                               Progress& progress, Ui& ui) {
    return Search(image, pageSize, options, log, progress, ui).Run();
}

}  // namespace tonvale
