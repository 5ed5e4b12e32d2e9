#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/run_cli.h"

int main(int argc, char** argv) {
#ifdef _WIN32
    // The log and messages keep their LF line ends, as on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tonvale::RunCli(args, std::cout, std::cerr);
}
