// The file module's low-level operations on Windows.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <system_error>
#include <utility>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/file_system.h"
#include "core/paths.h"

namespace tonvale {
namespace file_system {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Paths from this length on take the form without a length limit; 248 is the longest folder the classic form
// can still create a file of twelve characters in.
constexpr std::size_t kClassicPathLimit = MAX_PATH - 12;

HANDLE HandleOf(Native file) {
    return reinterpret_cast<HANDLE>(file);
}

Native NativeOf(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE || handle == nullptr ? kNoFile : reinterpret_cast<Native>(handle);
}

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
    return FileKey{info.dwVolumeSerialNumber,
                   (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

Kind KindOf(DWORD type) {
    if (type == FILE_TYPE_PIPE) return Kind::Fifo;
    if (type == FILE_TYPE_CHAR) return Kind::Device;
    return Kind::Other;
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

// Ctrl+C, Ctrl+Break and a closed console window end the process; its temporary files go first. The files are
// open with sharing for deletion, so they vanish as the process closes them. The handler runs on a thread of its
// own while the program goes on.
BOOL WINAPI RemoveTemporaries(DWORD) {
    for (TemporarySlot& slot : gTemporaries)
        if (slot.used.load(std::memory_order_acquire)) DeleteFileW(slot.name);
    return FALSE;  // the system's own handling ends the process
}

}  // namespace

std::string LastReason() {
    return Reason(GetLastError());
}

bool NamesDevicesAndStreams() {
    return true;
}

// A long path is made absolute and normal and marked as one the system takes literally, which lifts the classic
// limit of 260 characters.
fs::path::string_type NativeName(const fs::path& path) {
    std::wstring name = path.native();
    if (name.size() < kClassicPathLimit || name.starts_with(LR"(\\?\)")) return name;
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return name;
    name = absolute.lexically_normal().make_preferred().native();
    if (name.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + name.substr(2);
    return LR"(\\?\)" + name;
}

OpenedInput OpenForReading(const fs::path& path, const std::string& name) {
    // A folder cannot be opened as a file at all; its refusal would only say "Permission denied".
    const std::wstring native = NativeName(path);
    const DWORD attributes = GetFileAttributesW(native.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) throw IoError(name, LastReason());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) throw IoError(name, KindText(Kind::Folder));
    // Others may go on reading, writing, renaming or deleting it, as everywhere else.
    Handle file(CreateFileW(native.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                            nullptr));
    if (!file) throw IoError(name, LastReason());
    const DWORD type = GetFileType(file.Get());
    if (type != FILE_TYPE_DISK) throw IoError(name, KindText(KindOf(type)));
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) throw IoError(name, LastReason());
    const std::optional<FileKey> key = KeyOf(file.Get());
    return OpenedInput{.file = NativeOf(file.Release()), .size = size.QuadPart, .key = key};
}

std::int64_t ReadSome(Native file, std::uint8_t* out, std::size_t count) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD got = 0;
    if (ReadFile(HandleOf(file), out, chunk, &got, nullptr)) return got;
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

bool CloseFile(Native file) {
    return CloseHandle(HandleOf(file)) != 0;
}

bool ReadingRefused(const fs::path& path) {
    const HANDLE file =
        CreateFileW(NativeName(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED;
}

std::optional<FileKey> KeyOf(const fs::path& path) {
    const Handle file = OpenToInspect(path);
    if (!file) return std::nullopt;
    return KeyOf(file.Get());
}

bool IsStandardStream(const FileKey& key) {
    for (const DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(stream);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE && KeyOf(handle) == key) return true;
    }
    return false;
}

Planted PlantedAt(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(NativeName(path).c_str());
    const bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return link ? Planted::Replaceable : Planted::Other;
}

// What is there is looked at and closed again before it is replaced: an open file cannot be renamed over.
OutputTarget LookAt(const fs::path& path, const std::string& name) {
    const Handle existing = OpenToInspect(path);
    if (!existing) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) throw IoError(name, Reason(error));
        return OutputTarget{.what = OutputTarget::What::Missing, .key = {}, .replaced = path, .mode = {}};
    }
    OutputTarget target{
        .what = OutputTarget::What::Special, .key = KeyOf(existing.Get()), .replaced = path, .mode = {}};
    if (GetFileType(existing.Get()) != FILE_TYPE_DISK) return target;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(existing.Get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        target.what = OutputTarget::What::Folder;
        return target;
    }
    target.what = OutputTarget::What::Regular;
    // Through a link the file it leads to is replaced, in its own folder.
    const DWORD attributes = GetFileAttributesW(NativeName(path).c_str());
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) target.replaced = FinalPath(existing.Get()).value_or(path);
    return target;
}

bool WriteAll(Native file, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(HandleOf(file), bytes.data(), chunk, &written, nullptr)) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

Native OpenToWriteInto(const fs::path& path) {
    const HANDLE file = CreateFileW(NativeName(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_DISK)
        SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END);
    return NativeOf(file);
}

Native CreateNew(const fs::path& path, bool& taken) {
    const HANDLE file = CreateFileW(NativeName(path).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return NativeOf(file);
    const DWORD error = GetLastError();
    taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    SetLastError(error);
    return kNoFile;
}

void KeepMode(Native, std::uint32_t) {}

void RemoveFile(const fs::path::string_type& nativeName) {
    DeleteFileW(nativeName.c_str());
}

void RenameOver(const fs::path& from, const fs::path& to, const std::string& name) {
    if (MoveFileExW(NativeName(from).c_str(), NativeName(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return;
    const DWORD error = GetLastError();
    // The system refuses to replace a file that is read-only or open in another program, saying only "denied".
    if (error == ERROR_ACCESS_DENIED && GetFileAttributesW(NativeName(to).c_str()) != INVALID_FILE_ATTRIBUTES)
        throw IoError(name,
                      "cannot be replaced: it is read-only or open in another program; close that program "
                      "or make the file writable and try again");
    throw IoError(name, Reason(error));
}

bool CreateNamedWhenWhole(const fs::path&, const std::string&, const std::function<void(Native)>&) {
    return false;  // the system offers no unnamed files
}

void RemoveTemporariesAtEnd() {
    static const bool handling = SetConsoleCtrlHandler(RemoveTemporaries, TRUE);
    (void)handling;
}

// A named object of the session stands for the folder, named by the folder's identity rather than its path, so
// that two spellings of one folder meet. Only its existence matters: the system removes it with the last handle,
// also when a run ends abruptly. Handles on the folder itself, such as a console's current directory, stay free.
Native HoldFolder(const fs::path& folder, bool& busy) {
    const auto key = KeyOf(folder);
    if (!key) return kNoFile;
    const std::string name = "Local\\tonvale-folder-" + std::to_string(key->volume) + "-" +
                             std::to_string(key->index >> 32) + "-" + std::to_string(key->index & 0xFFFFFFFFu);
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) throw IoError(ToText(folder), LastReason());
    if (GetLastError() != ERROR_ALREADY_EXISTS) return NativeOf(mutex);
    CloseHandle(mutex);
    busy = true;
    return kNoFile;
}

void ReleaseFolder(Native hold) {
    CloseHandle(HandleOf(hold));
}

bool MakeNewFolder(const fs::path& folder, bool& taken) {
    if (CreateDirectoryW(NativeName(folder).c_str(), nullptr)) return true;
    const DWORD error = GetLastError();
    taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
    SetLastError(error);
    return false;
}

}  // namespace file_system

void FailWritesPastTheSizeLimit() {}  // Windows has no limit on the size of a process's files

void AllowUsualOpenFiles() {}  // nor on the files it keeps open

void ForEachEntry(const std::string& folder, const std::function<void(const std::string&, bool)>& visit) {
    namespace fs = std::filesystem;
    // The runtime's folder listing stops at the classic path limit; the system's own call takes the long form.
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileExW(file_system::NativeName(ToPath(folder) / "*").c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // No entry at all (a drive's empty root) is an empty folder, a missing folder an error.
        if (error == ERROR_FILE_NOT_FOUND &&
            GetFileAttributesW(file_system::NativeName(ToPath(folder)).c_str()) != INVALID_FILE_ATTRIBUTES)
            return;
        throw IoError(folder, file_system::Reason(error));
    }
    const std::unique_ptr<void, decltype(&FindClose)> closing(find, FindClose);
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        visit(ToText(fs::path(name)), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileW(find, &entry));
    if (GetLastError() != ERROR_NO_MORE_FILES) throw IoError(folder, file_system::LastReason());
}

}  // namespace tonvale
