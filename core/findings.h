#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/byte_stretch.h"
#include "core/records.h"

namespace tonvale {

// What an analysis found, in numbers, beside the log lines that say it in words.
struct AnalysisFindings {
    std::int64_t imageSize = -1;  // bytes of the image file; -1: not known
    std::string model;            // empty: not supported, or not read
    std::vector<RitRun> rits;     // the RIT candidates recorded, in the order found
    // Between neighbouring ring extents, what "Check GAPs for free space" leaves of them; found whether or not
    // "Log GAPs" logs them.
    std::vector<ByteStretch> gaps;
    std::vector<ByteStretch> ringSpace;
    std::optional<std::vector<ByteStretch>> freeBlocks;  // runs of erased flash; nothing when not searched
};

// What a packing run wrote.
struct PackFindings {
    std::string patchPath;  // empty: no patch was written
    std::int64_t dataLines = 0;
    bool oldBytes = false;  // every data line carries the image's current bytes
};

// What the last commands found: for a front end that gives their results as data rather than as the log's text.
struct Findings {
    std::string stopped;  // why the last command made a foreseen stop, in a few words; empty: it did not
    AnalysisFindings analysis;
    std::vector<std::string> extracted;  // the ring files written, in order
    PackFindings pack;
};

}  // namespace tonvale
