#include "cli/cli_paths.h"

#include <system_error>

#include "core/errors.h"
#include "core/paths.h"

namespace tonvale {

std::string DialogPath(std::string_view text) {
    if (text.empty()) throw IoError("\"\"", "an empty path names no file or folder");
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(ToPath(text), ec);
    if (ec) throw IoError(std::string(text), ec.message());

    // Steps are dropped as the system takes them: ".." after a link leaves the folder the link points to,
    // so a link in front of it is resolved first; elsewhere ".." just drops the step before it.
    std::filesystem::path path;
    for (const std::filesystem::path& step : absolute) {
        if (step.empty() || step == ".") continue;
        if (step != "..") {
            path /= step;
            continue;
        }
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
            std::filesystem::path target = std::filesystem::canonical(path, ec);
            if (!ec) path = std::move(target);
        }
        if (path != path.root_path()) path = path.parent_path();
    }
    return ToText(path);
}

void MakeFolders(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(ToPath(dir), ec);
    if (ec) throw IoError(dir, "cannot be made a folder: " + ec.message());
}

}  // namespace tonvale
