// The program's start, its console and its file names on a POSIX system.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include <iostream>

#include "core/paths.h"
#include "core/platform.h"

namespace tonvale {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

Utf8Console::Utf8Console() = default;

Utf8Console::~Utf8Console() = default;

void AllowUsualOpenFiles() {
    constexpr rlim_t kUsual = 1024;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kUsual || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = std::min(kUsual, limit.rlim_max);
    (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

bool SameFileName(std::string_view a, std::string_view b) {
    return a == b;
}

}  // namespace tonvale
