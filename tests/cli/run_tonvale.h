#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace tonvale::testing {

struct TonvaleRun {
    int exitCode = -1;  // -1 when the run did not exit by itself
    int signal = 0;     // the signal that ended the run, if one did
    std::string out;
    std::string err;
};

// Limits of the system's resources for one run, as on a full disk or in little memory; 0 for none.
struct RunLimits {
    rlim_t fileSize = 0;      // bytes a file may grow to
    rlim_t addressSpace = 0;  // bytes of memory the run may map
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

}  // namespace tonvale::testing
