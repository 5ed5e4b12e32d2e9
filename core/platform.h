#pragma once

#include <string>
#include <vector>

namespace tonvale {

// What a program's start and its console differ in between systems.

// The program's arguments after its name, in UTF-8 like every text of the program, whatever the system's code
// page: on Windows taken from the system's wide command line, as the narrow argv cannot spell every file name.
[[nodiscard]] std::vector<std::string> ProgramArguments(int argc, char** argv);

// For its lifetime the standard output and error take the program's texts as they are: LF line ends kept and,
// on a Windows console, UTF-8 shown as such. The console is the caller's and outlives the program, so what it was
// set to before comes back at the end, after the standard output has been flushed.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    [[maybe_unused]] unsigned previousCodePage_ = 0;  // only a Windows console has a code page to give back
};

// Whether the process's standard error goes to a terminal (a console window on Windows).
[[nodiscard]] bool StderrIsTerminal();

}  // namespace tonvale
