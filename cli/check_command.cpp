#include "check/check_patch.h"
#include "cli/cli_paths.h"
#include "cli/commands.h"
#include "cli/json_output.h"

namespace tonvale {

int RunCheck(const CheckArgs& args, const Console& console) {
    std::vector<std::string> others;
    for (const std::string& other : args.others) others.push_back(DialogPath(other));
    const CheckFiles files{.image = DialogPath(args.image),
                           .patch = DialogPath(args.patch),
                           .workDir = DialogPath(args.workDir.empty() ? "." : args.workDir),
                           .rings = args.rings.empty() ? "" : DialogPath(args.rings),
                           .others = std::move(others)};
    const CheckResult result = CheckPatchFiles(files);
    if (console.json)
        console.out << CheckJson(files, result);
    else
        for (const std::string& line : CheckText(result)) console.out << line << '\n';
    return result.safe ? 0 : 1;
}

}  // namespace tonvale
