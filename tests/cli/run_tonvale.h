#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace tonvale::testing {

struct TonvaleRun {
    int exitCode = -1;  // -1 when the run did not exit by itself
    int signal = 0;     // the signal that ended the run, if one did
    std::string out;
    std::string err;
};

#ifdef _WIN32
namespace detail {

// The binary taken from the current directory the tests start in, before any test moves it.
inline const std::filesystem::path kTonvaleBin = std::filesystem::absolute(TONVALE_BIN);

inline std::wstring Wide(const std::string& text) {
    const int length = static_cast<int>(text.size());
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

// One argument quoted so that the C runtime's command-line parser gives it back unchanged.
inline void AppendQuoted(std::wstring& line, const std::wstring& arg) {
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

inline HANDLE CreateOutput(const std::filesystem::path& path) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

}  // namespace detail

// The real tonvale binary started with args in the folder cwd, its stdout and stderr captured.
class TonvaleProcess {
public:
    explicit TonvaleProcess(const std::vector<std::string>& args, const std::filesystem::path& cwd = {}) {
        std::wstring line;
        detail::AppendQuoted(line, detail::kTonvaleBin.wstring());
        for (const std::string& arg : args) {
            line += L' ';
            detail::AppendQuoted(line, detail::Wide(arg));
        }
        const HANDLE out = detail::CreateOutput(capture_ / "out");
        const HANDLE err = detail::CreateOutput(capture_ / "err");
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
        const std::wstring dir = cwd.wstring();
        started_ = CreateProcessW(detail::kTonvaleBin.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  dir.empty() ? nullptr : dir.c_str(), &startup, &process_) != 0;
        CloseHandle(out);
        CloseHandle(err);
    }
    ~TonvaleProcess() {
        if (!started_) return;
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    TonvaleProcess(const TonvaleProcess&) = delete;
    TonvaleProcess& operator=(const TonvaleProcess&) = delete;

    // Waits for the run to end.
    TonvaleRun Wait() {
        TonvaleRun run;
        if (!started_) return run;
        WaitForSingleObject(process_.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(process_.hProcess, &code)) run.exitCode = static_cast<int>(code);
        run.out = ReadFileBytes(capture_ / "out");
        run.err = ReadFileBytes(capture_ / "err");
        return run;
    }

private:
    TempDir capture_;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

// Runs the real tonvale binary with args in the folder cwd and waits for it to end. Now and then, under load,
// Wine ends a program before any of its own code has run: it did not start, or it ended with -1 (no exit code
// tonvale gives) and wrote nothing. Such a run is started once more, as cmake/wine-run does, and said on stderr.
inline TonvaleRun RunTonvale(const std::vector<std::string>& args, const std::filesystem::path& cwd = {}) {
    const TonvaleRun run = TonvaleProcess(args, cwd).Wait();
    if (run.exitCode != -1 || !run.out.empty() || !run.err.empty()) return run;
    std::cerr << "run_tonvale: tonvale ended before its own code ran; started once more\n";
    return TonvaleProcess(args, cwd).Wait();
}
#else
// Limits of the system's resources for one run, as on a full disk or in little memory; 0 for none.
struct RunLimits {
    rlim_t fileSize = 0;      // bytes a file may grow to
    rlim_t addressSpace = 0;  // bytes of memory the run may map
    rlim_t openFiles = 0;     // files the run may hold open at once, a limit it may raise itself
};

// The real tonvale binary started with args in the folder cwd, its stdout and stderr captured.
class TonvaleProcess {
public:
    explicit TonvaleProcess(const std::vector<std::string>& args, const std::filesystem::path& cwd = {},
                            RunLimits limits = {}) {
        const std::string outPath = (capture_ / "out").string();
        const std::string errPath = (capture_ / "err").string();
        const std::string folder = cwd.string();
        std::vector<std::string> argv = {TONVALE_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& arg : argv) pointers.push_back(arg.data());
        pointers.push_back(nullptr);

        // Between fork and exec the child only calls what is safe there: everything is prepared above.
        pid_ = fork();
        if (pid_ != 0) return;
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
        if (limits.fileSize != 0) SetLimit(RLIMIT_FSIZE, limits.fileSize);
        if (limits.addressSpace != 0) SetLimit(RLIMIT_AS, limits.addressSpace);
        if (limits.openFiles != 0) SetLimit(RLIMIT_NOFILE, limits.openFiles);
        execve(TONVALE_BIN, pointers.data(), environ);
        _exit(127);
    }
    TonvaleProcess(const TonvaleProcess&) = delete;
    TonvaleProcess& operator=(const TonvaleProcess&) = delete;

    [[nodiscard]] pid_t Pid() const { return pid_; }

    // Waits for the run to end.
    TonvaleRun Wait() {
        TonvaleRun run;
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return run;
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
        run.out = ReadFileBytes(capture_ / "out");
        run.err = ReadFileBytes(capture_ / "err");
        return run;
    }

private:
    static void SetLimit(int resource, rlim_t value) {
        rlimit limit{};
        getrlimit(resource, &limit);
        limit.rlim_cur = value;
        if (setrlimit(resource, &limit) != 0) _exit(127);
    }

    TempDir capture_;
    pid_t pid_ = -1;
};

// Runs the real tonvale binary with args in the folder cwd and waits for it to end.
inline TonvaleRun RunTonvale(const std::vector<std::string>& args, const std::filesystem::path& cwd = {},
                             RunLimits limits = {}) {
    return TonvaleProcess(args, cwd, limits).Wait();
}
#endif

}  // namespace tonvale::testing
