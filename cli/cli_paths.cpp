#include "cli/cli_paths.h"

#include <system_error>

#include "core/errors.h"
#include "core/paths.h"

namespace tonvale {

std::string DialogPath(std::string_view text) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(ToPath(text), ec);
    if (ec) throw IoError(std::string(text), ec.message());
    path = path.lexically_normal();
    if (!path.has_filename() && path != path.root_path()) path = path.parent_path();
    return ToText(path);
}

CurrentDirScope::CurrentDirScope(const std::string& dir) {
    std::error_code ec;
    previous_ = std::filesystem::current_path(ec);
    if (!ec) std::filesystem::current_path(ToPath(dir), ec);
    if (ec) throw IoError(dir, "cannot be made the current directory: " + ec.message());
}

CurrentDirScope::~CurrentDirScope() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace tonvale
