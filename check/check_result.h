#pragma once

// What a check found, as a value: the front ends render it (as text lines, as JSON, in a box), so it holds the
// facts and the texts the user reads, and no front end has to take lines apart.

#include <string>
#include <vector>

namespace tonvale {

// One fault that a check point found: the line shown under the point, and the patch lines it concerns (line
// numbers counted from 1, in increasing order, each once; empty when the fault concerns no line of the patch,
// such as a RIT entry or a ring file).
struct CheckFault {
    std::string text;
    std::vector<int> lines;
};

// One thing the check looked at: its headline and the faults it found. A point with faults carries the short
// reason that the verdict names; a point without faults has none.
struct CheckPoint {
    std::string headline;
    std::vector<CheckFault> faults;
    std::string reason;  // empty when all is well

    [[nodiscard]] bool Ok() const { return reason.empty(); }
};

struct CheckResult {
    std::vector<std::string> summary;   // what was checked: the image, the patch, the free blocks
    std::vector<std::string> warnings;  // said about the patch without making it unsafe
    std::vector<CheckPoint> points;     // in the order they were looked at
    bool safe = false;                  // no point found a fault
    std::vector<std::string> reasons;   // the reasons of the points with faults, in their order
};

// A result from its parts: safe exactly when every point is ok, the reasons those of the points that are not.
[[nodiscard]] CheckResult Judged(std::vector<std::string> summary, std::vector<std::string> warnings,
                                 std::vector<CheckPoint> points);

// The result as the check command prints it: the summary, each warning as "warning: " and its text, each point
// as "ok: " or "NOT OK: " and its headline with its faults indented by four blanks under it, and last the
// verdict line.
[[nodiscard]] std::vector<std::string> CheckText(const CheckResult& result);

// The verdict line: "Verdict: safe to flash", or "Verdict: NOT safe to flash: " and the reasons.
[[nodiscard]] std::string VerdictLine(const CheckResult& result);

}  // namespace tonvale
