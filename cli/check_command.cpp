#include "check/check_patch.h"
#include "cli/cli_paths.h"
#include "cli/commands.h"

namespace tonvale {

int RunCheck(const CheckArgs& args, const Console& console) {
    const CheckResult result = CheckPatchFiles({.image = DialogPath(args.image),
                                                .patch = DialogPath(args.patch),
                                                .workDir = DialogPath(args.workDir.empty() ? "." : args.workDir),
                                                .rings = args.rings.empty() ? "" : DialogPath(args.rings)});
    for (const std::string& line : CheckText(result)) console.out << line << '\n';
    return result.safe ? 0 : 1;
}

}  // namespace tonvale
