// The program's start, its console and its file names on a POSIX system.

#include <unistd.h>

#include <iostream>

#include "core/paths.h"
#include "core/platform.h"

namespace tonvale {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

Utf8Console::Utf8Console() = default;

Utf8Console::~Utf8Console() = default;

bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

bool SameFileName(std::string_view a, std::string_view b) {
    return a == b;
}

}  // namespace tonvale
