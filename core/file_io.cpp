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
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <memory>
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

// The key that tells two names of one file apart from two files.
struct FileKey {
#ifdef _WIN32
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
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

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Paths from this length on take the form without a length limit; 248 is the longest folder the classic form
// can still create a file of twelve characters in.
constexpr std::size_t kClassicPathLimit = MAX_PATH - 12;

// The system's text for an error, without its closing full stop and line end.
std::string SystemText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text != nullptr ? text : L"", length);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'.' || std::iswspace(message.back()))) message.pop_back();
    return message.empty() ? "error " + std::to_string(error) : ToText(fs::path(message));
}

// The reasons met most often in the words the program uses on every system; a file held by another program is
// said in plain words, as the system's own text names neither the program nor what to do.
std::string Reason(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return "No such file or directory";
        case ERROR_ACCESS_DENIED:
            return "Permission denied";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "No space left on device";
        case ERROR_FILENAME_EXCED_RANGE:
            return "File name too long";
        case ERROR_SHARING_VIOLATION:
            return "another program has it open and does not share it; close that program and try again";
        case ERROR_LOCK_VIOLATION:
            return "another program has locked it; close that program and try again";
        default:
            return SystemText(error);
    }
}

std::string LastReason() {
    return Reason(GetLastError());
}

// The name the system's wide calls take. A long path is made absolute and normal and marked as one the system
// takes literally, which lifts the classic limit of 260 characters.
std::wstring NativeName(const fs::path& path) {
    std::wstring name = path.native();
    if (name.size() < kClassicPathLimit || name.starts_with(LR"(\\?\)")) return name;
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return name;
    name = absolute.lexically_normal().make_preferred().native();
    if (name.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + name.substr(2);
    return LR"(\\?\)" + name;
}

// A handle closed when it goes.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (*this) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    [[nodiscard]] HANDLE Get() const { return handle_; }
    HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

private:
    HANDLE handle_;
};

// Opens what path names (links followed, folders too) only to look at it.
Handle OpenToInspect(const fs::path& path) {
    return Handle(CreateFileW(NativeName(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::optional<FileKey> KeyOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
    return FileKey{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

std::optional<FileKey> KeyOf(const fs::path& path) {
    const Handle file = OpenToInspect(path);
    if (!file) return std::nullopt;
    return KeyOf(file.Get());
}

std::string KindOf(DWORD type) {
    if (type == FILE_TYPE_PIPE) return "is a FIFO (a named pipe), not a regular file";
    if (type == FILE_TYPE_CHAR) return "is a device, not a regular file";
    return "is not a regular file";
}

bool IsStandardStream(const FileKey& key) {
    for (const DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(stream);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE && KeyOf(handle) == key) return true;
    }
    return false;
}

// The names of temporary files being written, for the console's break handler: fixed storage, no allocation
// there. The handler runs on a thread of its own while the program goes on, so the slots are atomic.
constexpr int kTemporarySlots = 16;
constexpr std::size_t kTemporaryNameMax = 4096;
wchar_t gTemporaryNames[kTemporarySlots][kTemporaryNameMax];
std::atomic<bool> gTemporaryUsed[kTemporarySlots];

// Ctrl+C, Ctrl+Break and a closed console window end the process; its temporary files go first. The files are
// open with sharing for deletion, so they vanish as the process closes them.
BOOL WINAPI RemoveTemporaries(DWORD) {
    for (int slot = 0; slot < kTemporarySlots; ++slot)
        if (gTemporaryUsed[slot]) DeleteFileW(gTemporaryNames[slot]);
    return FALSE;  // the system's own handling ends the process
}

// A temporary file beside a target, created new (never through a link) and removed unless it was renamed.
class TemporaryFile {
public:
    TemporaryFile(const fs::path& target, const std::string& targetName) {
        static const bool handling = SetConsoleCtrlHandler(RemoveTemporaries, TRUE);
        (void)handling;
        const fs::path folder = FolderOf(target);
        for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
            name_ = NativeName(folder / ("." + ToText(target.filename()) + "." + RandomTail() + ".tmp"));
            slot_ = Register(name_);
            file_ = CreateFileW(name_.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file_ != INVALID_HANDLE_VALUE) return;
            const DWORD error = GetLastError();
            Unregister();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                throw IoError(ToText(folder), "cannot create a file for " + ToText(target.filename()) +
                                                  " in this folder: " + Reason(error));
        }
        throw IoError(targetName, "no temporary file name was free beside it");
    }
    ~TemporaryFile() {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        if (!kept_) DeleteFileW(name_.c_str());
        Unregister();
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    [[nodiscard]] HANDLE File() const { return file_; }
    [[nodiscard]] const std::wstring& Name() const { return name_; }
    // Closes the file; false when the last of its data could not be stored.
    bool Close() { return CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE)) != 0; }
    void Keep() { kept_ = true; }

private:
    static int Register(const std::wstring& name) {
        if (name.size() >= kTemporaryNameMax) return -1;
        for (int slot = 0; slot < kTemporarySlots; ++slot) {
            if (gTemporaryUsed[slot]) continue;
            std::copy(name.c_str(), name.c_str() + name.size() + 1, gTemporaryNames[slot]);
            gTemporaryUsed[slot] = true;
            return slot;
        }
        return -1;
    }
    void Unregister() {
        if (slot_ >= 0) gTemporaryUsed[slot_] = false;
        slot_ = -1;
    }

    std::wstring name_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    int slot_ = -1;
    bool kept_ = false;
};

// Writes all of bytes; false with the system's error set when it refuses.
bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// Writes every piece that source gives; IoError naming the output when the system refuses one.
void WriteFrom(HANDLE file, const std::string& name, const ByteSource& source) {
    source([&](std::string_view piece) {
        if (!WriteAll(file, piece)) throw IoError(name, LastReason());
    });
}

// Writes at the end of what is there: a device, a pipe, or the file the program's own output goes to.
void WriteInto(const fs::path& path, const std::string& name, const ByteSource& source) {
    const Handle file(CreateFileW(NativeName(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (!file) throw IoError(name, LastReason());
    if (GetFileType(file.Get()) == FILE_TYPE_DISK) SetFilePointerEx(file.Get(), LARGE_INTEGER{}, nullptr, FILE_END);
    WriteFrom(file.Get(), name, source);
}

void Replace(const fs::path& target, const std::string& name, const ByteSource& source) {
    TemporaryFile temporary(target, name);
    WriteFrom(temporary.File(), name, source);
    if (!temporary.Close()) throw IoError(name, LastReason());
    if (!MoveFileExW(temporary.Name().c_str(), NativeName(target).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = GetLastError();
        // The system refuses to replace a file that is read-only or open in another program, saying only "denied".
        if (error == ERROR_ACCESS_DENIED && GetFileAttributesW(NativeName(target).c_str()) != INVALID_FILE_ATTRIBUTES)
            throw IoError(name,
                          "cannot be replaced: it is read-only or open in another program; close that program "
                          "or make the file writable and try again");
        throw IoError(name, Reason(error));
    }
    temporary.Keep();
}

// The path of the file an open handle stands for, links resolved.
std::optional<fs::path> FinalPath(HANDLE file) {
    std::wstring name(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), 0);
        if (length == 0) return std::nullopt;
        if (length < name.size()) {
            name.resize(length);
            return fs::path(name);
        }
        name.resize(length);
    }
    return std::nullopt;
}

#else

std::string Reason(int error) {
    return error != 0 ? std::strerror(error) : "failed";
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
        FailWritesPastTheSizeLimit();
        return true;
    }();
    (void)installed;
}

// ".NAME.RANDOM.tmp": hidden, and told apart from the target and from other writers' temporaries. Built by
// appending, as GCC 12 warns falsely (-Wrestrict) on a chain that starts with a literal in a release build.
std::string TemporaryName(const fs::path& target) {
    std::string name = ".";
    name += ToText(target.filename());
    name += '.';
    name += RandomTail();
    name += ".tmp";
    return name;
}

// A temporary file beside a target, created new (never through a link) and removed unless it was renamed.
class TemporaryFile {
public:
    TemporaryFile(const fs::path& target, const std::string& targetName) {
        HandleSignalsOnce();
        const fs::path folder = FolderOf(target);
        for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
            path_ = folder / TemporaryName(target);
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

// Writes every piece that source gives; IoError naming the output when the system refuses one.
void WriteFrom(int fd, const std::string& name, const ByteSource& source) {
    source([&](std::string_view piece) {
        if (!WriteAll(fd, piece)) throw IoError(name, Reason(errno));
    });
}

// Closes fd when the write through it ends, by an error included.
class Closing {
public:
    explicit Closing(int fd) : fd_(fd) {}
    ~Closing() {
        if (fd_ >= 0) ::close(fd_);
    }
    Closing(const Closing&) = delete;
    Closing& operator=(const Closing&) = delete;
    // Closes now; false with errno set when the last of the data could not be stored.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

bool IsStandardStream(const struct stat& st) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream {};
        if (::fstat(fd, &stream) == 0 && KeyOf(stream) == KeyOf(st)) return true;
    }
    return false;
}

void WriteInto(const fs::path& path, const std::string& name, const ByteSource& source) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw IoError(name, Reason(errno));
    Closing file(fd);
    WriteFrom(fd, name, source);
    if (!file.Close()) throw IoError(name, Reason(errno));
}

// A new file is written unnamed in its folder and given its name once it is whole: one entry is made in the folder
// where a temporary file costs two (its own and the rename), and a process ended in any way, even by SIGKILL, leaves
// nothing behind. False, with nothing in the folder, where the system or the file system offers no unnamed files or
// the file cannot be named (the name taken meanwhile, no /proc); Replace then does the work and reports any failure.
bool CreateNamedWhenWhole(const fs::path& target, const std::string& name, const ByteSource& source) {
#ifdef O_TMPFILE
    HandleSignalsOnce();  // a file size limit fails the write instead of ending the process
    const int fd = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    Closing file(fd);
    WriteFrom(fd, name, source);
    // The link through /proc needs no privilege, where linking the descriptor itself (AT_EMPTY_PATH) does.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const bool named = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!file.Close() && named) {
        const int error = errno;
        ::unlink(target.c_str());
        throw IoError(name, Reason(error));
    }
    return named;
#else
    (void)target, (void)name, (void)source;
    return false;
#endif
}

void Replace(const fs::path& target, const std::string& name, const ByteSource& source, const struct stat* old) {
    TemporaryFile temporary(target, name);
    if (old != nullptr) (void)::fchmod(temporary.Fd(), old->st_mode & 07777);
    WriteFrom(temporary.Fd(), name, source);
    if (!temporary.Close()) throw IoError(name, Reason(errno));
    if (::rename(temporary.Path().c_str(), target.c_str()) != 0) throw IoError(name, Reason(errno));
    temporary.Keep();
}

#endif

}  // namespace

#ifdef _WIN32

InputFile::InputFile(const fs::path& path) : name_(ToText(path)) {
    // A folder cannot be opened as a file at all; its refusal would only say "Permission denied".
    const std::wstring native = NativeName(path);
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) throw IoError(name_, LastReason());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) throw IoError(name_, "is a directory, not a file");
    // Others may go on reading, writing, renaming or deleting it, as everywhere else.
    Handle file(CreateFileW(native.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                            nullptr));
    if (!file) throw IoError(name_, LastReason());
    const DWORD type = GetFileType(file.Get());
    if (type != FILE_TYPE_DISK) throw IoError(name_, KindOf(type));
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) throw IoError(name_, LastReason());
    size_ = size.QuadPart;
    if (const auto key = KeyOf(file.Get())) Remember(*key, name_);
    handle_ = file.Release();
}

InputFile::~InputFile() {
    CloseHandle(handle_);
}

std::size_t InputFile::Read(std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle_, out + done, chunk, &got, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF) break;
            throw IoError(name_, Reason(error));
        }
        if (got == 0) break;
        done += got;
    }
    return done;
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
    (void)::fcntl(fd_, F_SETFL, 0);  // O_NONBLOCK was the only status flag of the open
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
    const HANDLE file =
        CreateFileW(NativeName(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED;
#else
    return ::access(path.c_str(), R_OK) != 0 && errno == EACCES;
#endif
}

void WriteWholeFile(const fs::path& path, std::string_view bytes, OutputName outputName) {
    WriteWholeFile(
        path, [bytes](const PutBytes& put) { put(bytes); }, outputName);
}

void WriteWholeFile(const fs::path& path, const ByteSource& source, OutputName outputName) {
    const std::string name = ToText(path);
#ifdef _WIN32
    if (outputName == OutputName::Made) {
        const DWORD attributes = GetFileAttributesW(NativeName(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return Replace(path, name, source);
    }
    // What is there is looked at and closed again before it is replaced: an open file cannot be renamed over.
    std::optional<fs::path> target;
    {
        const Handle existing = OpenToInspect(path);
        if (!existing) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) throw IoError(name, Reason(error));
            return Replace(path, name, source);
        }
        const auto key = KeyOf(existing.Get());
        if (key) RefuseInput(*key, name);
        BY_HANDLE_FILE_INFORMATION info{};
        const bool disk = GetFileType(existing.Get()) == FILE_TYPE_DISK;
        if (disk && GetFileInformationByHandle(existing.Get(), &info) &&
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            throw IoError(name, "is a directory, not a file");
        if (!disk || (key && IsStandardStream(*key))) return WriteInto(path, name, source);
        // Through a link the file it leads to is replaced, in its own folder.
        const DWORD attributes = GetFileAttributesW(NativeName(path).c_str());
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) target = FinalPath(existing.Get());
    }
    Replace(target.value_or(path), name, source);
#else
    struct stat st {};
    // A new file is the common case of a name the program made (a ring extracted): nothing there, not even a link.
    const auto create = [&](const fs::path& target) {
        if (!CreateNamedWhenWhole(target, name, source)) Replace(target, name, source, nullptr);
    };
    if (outputName == OutputName::Made) {
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) return create(path);
        } else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            return Replace(path, name, source, nullptr);
        }
    }
    if (::stat(path.c_str(), &st) == 0) {
        RefuseInput(KeyOf(st), name);
        if (S_ISDIR(st.st_mode)) throw IoError(name, KindOf(st.st_mode));
        if (!S_ISREG(st.st_mode) || IsStandardStream(st)) return WriteInto(path, name, source);
        std::error_code ec;
        const fs::path target = fs::canonical(path, ec);
        return Replace(ec ? path : target, name, source, &st);
    }
    if (errno != ENOENT) throw IoError(name, Reason(errno));
    create(TargetOfLinks(path));
#endif
}

void FailWritesPastTheSizeLimit() {
#ifndef _WIN32
    struct sigaction previous {};
    if (::sigaction(SIGXFSZ, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void ForEachEntry(const std::string& folder, const std::function<void(const std::string&, bool)>& visit) {
#ifdef _WIN32
    // The runtime's folder listing stops at the classic path limit; the system's own call takes the long form.
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileExW(NativeName(ToPath(folder) / "*").c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // No entry at all (a drive's empty root) is an empty folder, a missing folder an error.
        if (error == ERROR_FILE_NOT_FOUND &&
            GetFileAttributesW(NativeName(ToPath(folder)).c_str()) != INVALID_FILE_ATTRIBUTES)
            return;
        throw IoError(folder, Reason(error));
    }
    const std::unique_ptr<void, decltype(&FindClose)> closing(find, FindClose);
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        visit(ToText(fs::path(name)), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileW(find, &entry));
    if (GetLastError() != ERROR_NO_MORE_FILES) throw IoError(folder, LastReason());
#else
    std::error_code ec;
    for (fs::directory_iterator entry(ToPath(folder), ec), end; !ec && entry != end; entry.increment(ec)) {
        std::error_code typeError;
        visit(ToText(entry->path().filename()), entry->is_directory(typeError));
    }
    if (ec) throw IoError(folder, ec.message());
#endif
}

bool SameFile(const fs::path& a, const fs::path& b) {
    const auto keyA = KeyOf(a);
    const auto keyB = KeyOf(b);
    return keyA && keyB && *keyA == *keyB;
}

void RefuseOutputOverInput(const fs::path& output, const fs::path& input) {
    RefuseOutputOverInputs(output, {input});
}

void RefuseOutputOverInputs(const fs::path& output, const std::vector<fs::path>& inputs) {
    const auto key = KeyOf(output);
    if (!key) return;  // nothing there yet: no input can be it
    for (const fs::path& input : inputs)
        if (KeyOf(input) == key) ThrowOverInput(ToText(output), ToText(input));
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

// A named object of the session stands for the folder, named by the folder's identity rather than its path, so
// that two spellings of one folder meet. Only its existence matters: the system removes it with the last handle,
// also when a run ends abruptly. Handles on the folder itself, such as a console's current directory, stay free.
FolderLock::FolderLock(const fs::path& folder) {
    const auto key = KeyOf(folder);
    if (!key) throw IoError(ToText(folder), LastReason());
    const std::string name = "Local\\tonvale-folder-" + std::to_string(key->volume) + "-" +
                             std::to_string(key->indexHigh) + "-" + std::to_string(key->indexLow);
    handle_ = CreateMutexA(nullptr, FALSE, name.c_str());
    if (handle_ == nullptr) throw IoError(ToText(folder), LastReason());
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle_);
        throw IoError(ToText(folder), "another run of the program is working in this folder; try again when it ends");
    }
}

FolderLock::~FolderLock() {
    CloseHandle(handle_);
}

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
