/*
 * Turns the points of a check into a verdict and renders the result as text; the verdict rests on
 * the reasons gathered from the points alone, so warnings are printed but cannot change it.
 */
#include "check/check_result.h"

#include "check/wording.h"

namespace tonvale {

CheckResult Judged(std::vector<std::string> summary, std::vector<std::string> warnings,
                   std::vector<CheckPoint> points) {
    CheckResult result{.summary = std::move(summary),
                       .warnings = std::move(warnings),
                       .points = std::move(points),
                       .safe = false,
                       .reasons = {}};
    // Ok() looks at the reason and not at the faults, so whoever builds a point with faults must
    // also give it a reason, or it counts as ok here.
    for (const CheckPoint& point : result.points)
        if (!point.Ok()) result.reasons.push_back(point.reason);
    result.safe = result.reasons.empty();
    return result;
}

std::string VerdictLine(const CheckResult& result) {
    return result.safe ? "Verdict: safe to flash" : "Verdict: NOT safe to flash: " + Joined(result.reasons, "; ");
}

std::vector<std::string> CheckText(const CheckResult& result) {
    std::vector<std::string> lines = result.summary;
    for (const std::string& warning : result.warnings) lines.push_back("warning: " + warning);
    for (const CheckPoint& point : result.points) {
        lines.push_back((point.Ok() ? "ok: " : "NOT OK: ") + point.headline);
        for (const CheckFault& fault : point.faults) lines.push_back("    " + fault.text);
    }
    lines.push_back(VerdictLine(result));
    return lines;
}

}  // namespace tonvale
