#include "core/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include "core/errors.h"
#include "core/paths.h"

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace tonvale {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadChunk = 1 << 16;
constexpr int kMaxLinkSteps = 40;
constexpr int kTemporaryNameTries = 100;

std::string Reason(int error) {
    return error != 0 ? std::strerror(error) : "failed";
}

std::string TooLarge(std::int64_t limit) {
    return "holds more than " + std::to_string(limit) + " bytes, more than any file of its kind; it was not read";
}

// The folder a file is created in; a bare name lies in the current directory.
fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// A random tail for temporary names, so that neither another run nor a file planted in advance can take it.
std::string RandomTail() {
    static std::mt19937_64 engine{std::random_device{}()};
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string tail(8, '0');
    for (char& c : tail) c = kLetters[engine() % kLetters.size()];
    return tail;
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

// The key that tells two names of one file apart from two files.
struct FileKey {
#ifdef _WIN32
    std::string canonical;
    bool operator==(const FileKey&) const = default;
#else
    dev_t device;
    ino_t inode;
    bool operator==(const FileKey&) const = default;
#endif
};

// The inputs of the running command, while a CommandFiles scope is alive.
struct Inputs {
    int depth = 0;
    std::vector<std::pair<FileKey, std::string>> files;
};

Inputs& CommandInputs() {
    static Inputs inputs;
    return inputs;
}

void Remember(const FileKey& key, const std::string& name) {
    Inputs& inputs = CommandInputs();
    if (inputs.depth == 0) return;
    for (const auto& [known, knownName] : inputs.files)
        if (known == key) return;
    inputs.files.emplace_back(key, name);
}

[[noreturn]] void ThrowOverInput(const std::string& output, const std::string& input) {
    const std::string which = output == input ? "an input" : "the same file as " + input + ", an input";
    throw IoError(output, "is " + which + " of this command; name another output file");
}

void RefuseInput(const FileKey& key, const std::string& name) {
    for (const auto& [known, input] : CommandInputs().files)
        if (known == key) ThrowOverInput(name, input);
}

#ifdef _WIN32

std::optional<FileKey> KeyOf(const fs::path& path) {
    std::error_code ec;
    const fs::path canonical = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    return FileKey{ToText(canonical)};
}

void CheckRegular(const fs::path& path, const std::string& name) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) throw IoError(name, ec.message());
    if (fs::is_directory(status)) throw IoError(name, "is a directory, not a file");
    if (!fs::is_regular_file(status)) throw IoError(name, "is not a regular file");
}

#else

FileKey KeyOf(const struct stat& st) {
    return FileKey{st.st_dev, st.st_ino};
}

std::optional<FileKey> KeyOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return KeyOf(st);
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory, not a file";
    if (S_ISFIFO(mode)) return "is a FIFO (a named pipe), not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

// The names of temporary files being written, for the signal handler: fixed storage, no allocation there.
constexpr int kTemporarySlots = 16;
constexpr std::size_t kTemporaryNameMax = 4096;
char gTemporaryNames[kTemporarySlots][kTemporaryNameMax];
volatile std::sig_atomic_t gTemporaryUsed[kTemporarySlots];

extern "C" void RemoveTemporariesAndEnd(int signal) {
    for (int slot = 0; slot < kTemporarySlots; ++slot)
        if (gTemporaryUsed[slot] != 0) {
            std::atomic_signal_fence(std::memory_order_acquire);
            ::unlink(gTemporaryNames[slot]);
        }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// SIGINT and SIGTERM remove the temporary files before the process ends, where nobody else handles them; a file
// size limit makes a write fail with EFBIG instead of ending the process with the temporary file left behind.
void HandleSignalsOnce() {
    static const bool installed = [] {
        for (const int signal : {SIGINT, SIGTERM}) {
            struct sigaction previous {};
            if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL)
                std::signal(signal, RemoveTemporariesAndEnd);
        }
        struct sigaction previous {};
        if (::sigaction(SIGXFSZ, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)installed;
}

// A temporary file beside a target, created new (never through a link) and removed unless it was renamed.
class TemporaryFile {
public:
    TemporaryFile(const fs::path& target, const std::string& targetName) {
        HandleSignalsOnce();
        const fs::path folder = FolderOf(target);
        for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
            path_ = folder / ("." + ToText(target.filename()) + "." + RandomTail() + ".tmp");
            slot_ = Register(path_.c_str());
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0) return;
            const int error = errno;
            Unregister();
            if (error != EEXIST)
                throw IoError(ToText(folder), "cannot create a file for " + ToText(target.filename()) +
                                                  " in this folder: " + Reason(error));
        }
        throw IoError(targetName, "no temporary file name was free beside it");
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(path_.c_str());
        Unregister();
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    [[nodiscard]] int Fd() const { return fd_; }
    [[nodiscard]] const fs::path& Path() const { return path_; }
    // Closes the file; false with errno set when the last of its data could not be stored.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void Keep() { kept_ = true; }

private:
    static int Register(const char* name) {
        if (std::strlen(name) >= kTemporaryNameMax) return -1;
        for (int slot = 0; slot < kTemporarySlots; ++slot) {
            if (gTemporaryUsed[slot] != 0) continue;
            std::strcpy(gTemporaryNames[slot], name);
            std::atomic_signal_fence(std::memory_order_release);  // the name is whole before the handler sees the slot
            gTemporaryUsed[slot] = 1;
            return slot;
        }
        return -1;
    }
    void Unregister() {
        if (slot_ >= 0) gTemporaryUsed[slot_] = 0;
        slot_ = -1;
    }

    fs::path path_;
    int fd_ = -1;
    int slot_ = -1;
    bool kept_ = false;
};

// Writes all of bytes; false with errno set when the system refuses.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool IsStandardStream(const struct stat& st) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream {};
        if (::fstat(fd, &stream) == 0 && KeyOf(stream) == KeyOf(st)) return true;
    }
    return false;
}

void WriteInto(const fs::path& path, const std::string& name, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw IoError(name, Reason(errno));
    const bool written = WriteAll(fd, bytes);
    const int error = errno;
    if (::close(fd) != 0 && written) throw IoError(name, Reason(errno));
    if (!written) throw IoError(name, Reason(error));
}

// A new file is written unnamed in its folder and given its name once it is whole: one entry is made in the folder
// where a temporary file costs two (its own and the rename), and a process ended in any way, even by SIGKILL, leaves
// nothing behind. False, with nothing in the folder, where the system or the file system offers no unnamed files or
// the file cannot be named (the name taken meanwhile, no /proc); Replace then does the work and reports any failure.
bool CreateNamedWhenWhole(const fs::path& target, const std::string& name, std::string_view bytes) {
#ifdef O_TMPFILE
    HandleSignalsOnce();  // a file size limit fails the write instead of ending the process
    const int fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (!WriteAll(fd, bytes)) {
        const int error = errno;
        ::close(fd);
        throw IoError(name, Reason(error));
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
    (void)target, (void)name, (void)bytes;
    return false;
#endif
}

void Replace(const fs::path& target, const std::string& name, std::string_view bytes, const struct stat* old) {
    TemporaryFile temporary(target, name);
    if (old != nullptr) (void)::fchmod(temporary.Fd(), old->st_mode & 07777);
    if (!WriteAll(temporary.Fd(), bytes)) throw IoError(name, Reason(errno));
    if (!temporary.Close()) throw IoError(name, Reason(errno));
    if (::rename(temporary.Path().c_str(), target.c_str()) != 0) throw IoError(name, Reason(errno));
    temporary.Keep();
}

#endif

}  // namespace

#ifdef _WIN32

struct InputFile::Stream {
    std::ifstream in;
};

InputFile::InputFile(const fs::path& path) : name_(ToText(path)) {
    CheckRegular(path, name_);
    stream_ = new Stream{std::ifstream(path, std::ios::binary)};
    if (!stream_->in) {
        delete stream_;
        throw IoError(name_, "cannot be opened for reading");
    }
    std::error_code ec;
    size_ = static_cast<std::int64_t>(fs::file_size(path, ec));
    if (const auto key = KeyOf(path)) Remember(*key, name_);
}

InputFile::~InputFile() {
    delete stream_;
}

std::size_t InputFile::Read(std::uint8_t* out, std::size_t count) {
    stream_->in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
    if (stream_->in.bad()) throw IoError(name_, "read failed");
    return static_cast<std::size_t>(stream_->in.gcount());
}

#else

InputFile::InputFile(const fs::path& path) : name_(ToText(path)) {
    // The type is checked before opening, as opening some devices acts on them, and again on the open file.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw IoError(name_, Reason(errno));
    if (!S_ISREG(st.st_mode)) throw IoError(name_, KindOf(st.st_mode));
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw IoError(name_, Reason(errno));
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd_);
        throw IoError(name_, S_ISREG(st.st_mode) ? Reason(error) : KindOf(st.st_mode));
    }
    (void)::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    size_ = st.st_size;
    Remember(KeyOf(st), name_);
}

InputFile::~InputFile() {
    ::close(fd_);
}

std::size_t InputFile::Read(std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd_, out + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw IoError(name_, Reason(errno));
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

#endif

std::vector<std::uint8_t> InputFile::ReadAll(std::int64_t limit) {
    if (size_ > limit) throw IoError(name_, TooLarge(limit));
    // One byte more than the size is asked for, to see the end at once; a file that grows reads on.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size_) + 1);
    std::size_t used = 0;
    while (true) {
        const std::size_t got = Read(bytes.data() + used, bytes.size() - used);
        used += got;
        if (used > static_cast<std::size_t>(limit)) throw IoError(name_, TooLarge(limit));
        if (used < bytes.size()) break;
        bytes.resize(bytes.size() + kReadChunk);
    }
    bytes.resize(used);
    return bytes;
}

std::string ReadFileText(const fs::path& path, std::int64_t limit) {
    InputFile file(path);
    const std::vector<std::uint8_t> bytes = file.ReadAll(limit);
    return std::string(bytes.begin(), bytes.end());
}

bool IsAbsentInput(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status) || status.type() == fs::file_type::not_found) return true;
#ifdef _WIN32
    return false;
#else
    return ::access(path.c_str(), R_OK) != 0 && errno == EACCES;
#endif
}

void WriteWholeFile(const fs::path& path, std::string_view bytes, OutputName outputName) {
    const std::string name = ToText(path);
#ifdef _WIN32
    (void)outputName;
    if (const auto key = KeyOf(path)) RefuseInput(*key, name);
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw IoError(name, "is a directory, not a file");
    fs::path temporary = path;
    temporary += "." + RandomTail() + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
            throw IoError(ToText(FolderOf(path)),
                          "cannot create a file for " + ToText(path.filename()) + " in this folder");
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            fs::remove(temporary, ec);
            throw IoError(name, "write failed");
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw IoError(name, ec.message());
    }
#else
    struct stat st {};
    if (outputName == OutputName::Made && ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISDIR(st.st_mode))
        return Replace(path, name, bytes, nullptr);
    if (::stat(path.c_str(), &st) == 0) {
        RefuseInput(KeyOf(st), name);
        if (S_ISDIR(st.st_mode)) throw IoError(name, KindOf(st.st_mode));
        if (!S_ISREG(st.st_mode) || IsStandardStream(st)) return WriteInto(path, name, bytes);
        std::error_code ec;
        const fs::path target = fs::canonical(path, ec);
        return Replace(ec ? path : target, name, bytes, &st);
    }
    if (errno != ENOENT) throw IoError(name, Reason(errno));
    const fs::path target = TargetOfLinks(path);
    if (!CreateNamedWhenWhole(target, name, bytes)) Replace(target, name, bytes, nullptr);
#endif
}

bool SameFile(const fs::path& a, const fs::path& b) {
    const auto keyA = KeyOf(a);
    const auto keyB = KeyOf(b);
    return keyA && keyB && *keyA == *keyB;
}

void RefuseOutputOverInput(const fs::path& output, const fs::path& input) {
    if (SameFile(output, input)) ThrowOverInput(ToText(output), ToText(input));
}

CommandFiles::CommandFiles() {
    Inputs& inputs = CommandInputs();
    if (inputs.depth++ == 0) inputs.files.clear();
}

CommandFiles::~CommandFiles() {
    Inputs& inputs = CommandInputs();
    if (--inputs.depth == 0) inputs.files.clear();
}

#ifdef _WIN32

FolderLock::FolderLock(const fs::path&) {}
FolderLock::~FolderLock() = default;

#else

FolderLock::FolderLock(const fs::path& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        if (error == EWOULDBLOCK)
            throw IoError(ToText(folder),
                          "another run of the program is working in this folder; try again when it ends");
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

#endif

}  // namespace tonvale
