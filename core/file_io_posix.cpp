// The file module's low-level operations on a POSIX system.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/file_system.h"
#include "core/paths.h"

namespace tonvale {
namespace file_system {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkSteps = 40;

std::string Reason(int error) {
    return error != 0 ? std::strerror(error) : "failed";
}

int Fd(Native file) {
    return static_cast<int>(file);
}

FileKey KeyOf(const struct stat& st) {
    return FileKey{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

Kind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return Kind::Regular;
    if (S_ISDIR(mode)) return Kind::Folder;
    if (S_ISFIFO(mode)) return Kind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return Kind::Device;
    if (S_ISSOCK(mode)) return Kind::Socket;
    return Kind::Other;
}

fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// A symbolic link whose target does not exist yet: the path the target will have.
fs::path TargetOfLinks(const fs::path& path) {
    fs::path target = path;
    for (int step = 0; step < kMaxLinkSteps; ++step) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec)) || ec) return target;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) return target;
        target = next.is_absolute() ? next : FolderOf(target) / next;
    }
    throw IoError(ToText(path), "too many levels of symbolic links");
}

extern "C" void RemoveTemporariesAndEnd(int signal) {
    for (TemporarySlot& slot : gTemporaries)
        if (slot.used.load(std::memory_order_acquire)) ::unlink(slot.name);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

std::string LastReason() {
    return Reason(errno);
}

bool NamesDevicesAndStreams() {
    return false;  // every name is a file's
}

fs::path::string_type NativeName(const fs::path& path) {
    return path.native();
}

OpenedInput OpenForReading(const fs::path& path, const std::string& name) {
    // Opened without waiting for a writer (a FIFO) and without becoming the process's terminal; what the open file
    // is, its own descriptor tells, before a byte is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw IoError(name, Reason(errno));
    struct stat st {};
    const bool looked = ::fstat(fd, &st) == 0;
    if (!looked || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        throw IoError(name, looked ? KindText(KindOf(st.st_mode)) : Reason(error));
    }
    (void)::fcntl(fd, F_SETFL, 0);  // O_NONBLOCK was the only status flag of the open
    return OpenedInput{.file = fd, .size = st.st_size, .key = KeyOf(st)};
}

std::int64_t ReadSome(Native file, std::uint8_t* out, std::size_t count) {
    while (true) {
        const ssize_t got = ::read(Fd(file), out, count);
        if (got >= 0 || errno != EINTR) return got;
    }
}

bool CloseFile(Native file) {
    return ::close(Fd(file)) == 0;
}

bool ReadingRefused(const fs::path& path) {
    return ::access(path.c_str(), R_OK) != 0 && errno == EACCES;
}

std::optional<FileKey> KeyOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return KeyOf(st);
}

bool IsStandardStream(const FileKey& key) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream {};
        if (::fstat(fd, &stream) == 0 && KeyOf(stream) == key) return true;
    }
    return false;
}

Planted PlantedAt(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Planted::Nothing : Planted::Other;
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) ? Planted::Other : Planted::Replaceable;
}

OutputTarget LookAt(const fs::path& path, const std::string& name) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) throw IoError(name, Reason(errno));
        return OutputTarget{
            .what = OutputTarget::What::Missing, .key = {}, .replaced = TargetOfLinks(path), .mode = {}};
    }
    OutputTarget target{.what = OutputTarget::What::Special, .key = KeyOf(st), .replaced = path, .mode = {}};
    if (S_ISDIR(st.st_mode)) target.what = OutputTarget::What::Folder;
    if (S_ISREG(st.st_mode)) {
        target.what = OutputTarget::What::Regular;
        std::error_code ec;
        const fs::path canonical = fs::canonical(path, ec);
        if (!ec) target.replaced = canonical;
        target.mode = st.st_mode & 07777;
    }
    return target;
}

bool WriteAll(Native file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(Fd(file), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

Native OpenToWriteInto(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    return fd < 0 ? kNoFile : fd;
}

Native CreateNew(const fs::path& path, bool& taken) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    taken = fd < 0 && errno == EEXIST;
    return fd < 0 ? kNoFile : fd;
}

void KeepMode(Native file, std::uint32_t mode) {
    (void)::fchmod(Fd(file), static_cast<mode_t>(mode));
}

void RemoveFile(const fs::path::string_type& nativeName) {
    ::unlink(nativeName.c_str());
}

void RenameOver(const fs::path& from, const fs::path& to, const std::string& name) {
    if (::rename(from.c_str(), to.c_str()) != 0) throw IoError(name, Reason(errno));
}

// One entry is made in the folder where a temporary file costs two (its own and the rename), and a process ended in
// any way, even by SIGKILL, leaves nothing behind. False where the file system offers no unnamed files or the file
// cannot be named (the name taken meanwhile, no /proc).
bool CreateNamedWhenWhole(const fs::path& target, const std::string& name, const std::function<void(Native)>& write) {
#ifdef O_TMPFILE
    RemoveTemporariesAtEnd();  // a file size limit fails the write instead of ending the process
    const int fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    try {
        write(fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // The link through /proc needs no privilege, where linking the descriptor itself (AT_EMPTY_PATH) does.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const bool named = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (::close(fd) != 0 && named) {
        const int error = errno;
        ::unlink(target.c_str());
        throw IoError(name, Reason(error));
    }
    return named;
#else
    (void)target, (void)name, (void)write;
    return false;
#endif
}

// SIGINT and SIGTERM remove the temporary files before the process ends, where nobody else handles them; a file
// size limit makes a write fail with EFBIG instead of ending the process with the temporary file left behind.
void RemoveTemporariesAtEnd() {
    static const bool installed = [] {
        for (const int signal : {SIGINT, SIGTERM}) {
            struct sigaction previous {};
            if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL)
                std::signal(signal, RemoveTemporariesAndEnd);
        }
        FailWritesPastTheSizeLimit();
        return true;
    }();
    (void)installed;
}

Native HoldFolder(const fs::path& folder, bool& busy) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return kNoFile;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    busy = errno == EWOULDBLOCK;
    ::close(fd);
    return kNoFile;
}

void ReleaseFolder(Native hold) {
    ::close(Fd(hold));
}

bool MakeNewFolder(const fs::path& folder, bool& taken) {
    const bool made = ::mkdir(folder.c_str(), 0700) == 0;
    taken = !made && errno == EEXIST;
    return made;
}

}  // namespace file_system

void FailWritesPastTheSizeLimit() {
    struct sigaction previous {};
    if (::sigaction(SIGXFSZ, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
}

void AllowUsualOpenFiles() {
    constexpr rlim_t kUsual = 1024;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kUsual || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = std::min(kUsual, limit.rlim_max);
    (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

void ForEachEntry(const std::string& folder, const std::function<void(const std::string&, bool)>& visit) {
    std::error_code ec;
    for (std::filesystem::directory_iterator entry(ToPath(folder), ec), end; !ec && entry != end; entry.increment(ec)) {
        std::error_code typeError;
        visit(ToText(entry->path().filename()), entry->is_directory(typeError));
    }
    if (ec) throw IoError(folder, ec.message());
}

}  // namespace tonvale
