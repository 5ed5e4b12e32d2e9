#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tonvale {

// The command line: parses args (without the program name), runs the command and returns the exit code.
// The log goes to out; errors, and progress when err is the process's terminal, to err.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tonvale
