#include <iostream>

#include "cli/run_cli.h"
#include "core/platform.h"

int main(int argc, char** argv) {
    const tonvale::Utf8Console console;
    return tonvale::RunCli(tonvale::ProgramArguments(argc, argv), std::cout, std::cerr);
}
