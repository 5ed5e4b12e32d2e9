#include <iostream>

#include "cli/run_cli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tonvale::RunCli(args, std::cout, std::cerr);
}
