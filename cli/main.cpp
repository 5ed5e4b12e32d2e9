#include <iostream>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#endif

#include "cli/run_cli.h"

namespace {

#ifdef _WIN32
// The arguments as the system holds them, in UTF-8 like every text of the program: the narrow ones main is given
// are in the local code page, which cannot spell every file name.
std::vector<std::string> Arguments() {
    int count = 0;
    wchar_t** const wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
        args.push_back(std::move(arg));
    }
    LocalFree(wide);
    return args;
}
#endif

}  // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    // The log and messages keep their LF line ends, as on every other system, and a console shows their UTF-8.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const UINT consoleCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    const int status = tonvale::RunCli(Arguments(), std::cout, std::cerr);
    std::cout.flush();
    SetConsoleOutputCP(consoleCodePage);  // the console is the caller's, and outlives the program
    return status;
#else
    const std::vector<std::string> args(argv + 1, argv + argc);
    return tonvale::RunCli(args, std::cout, std::cerr);
#endif
}
