#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tonvale {

// Every file the program reads or writes goes through here. Inputs are regular files only (links followed), so
// a FIFO or a device never blocks a read or feeds it without end. Outputs replace a regular file as a whole
// through a temporary file of their own, or are written into when they are a FIFO, a device or a terminal.
// Every failure is an IoError "file: why" with the system's reason.

// What tells one file from another, whatever names it has: its volume or device and its number there.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
    std::size_t operator()(const FileIdentity& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.index * 0x9E3779B97F4A7C15u ^ id.volume);
    }
};

// The files a command has read, each once by its identity with the name it was read by, so that WriteWholeFile
// never writes one of the command's outputs over one of them. It belongs to the command: the session a command
// runs on holds it, and the command hands it to what reads and writes for it. Files are remembered only while a
// CommandScope is open on it.
class CommandFiles {
public:
    // The name an input of the command was read by, or nullptr when id is none.
    [[nodiscard]] const std::string* InputNamed(const FileIdentity& id) const;
    void Remember(const FileIdentity& id, const std::string& name);

private:
    friend class CommandScope;
    int scopes_ = 0;
    std::unordered_map<FileIdentity, std::string, FileIdentityHash> inputs_;
};

// While one is alive, files read with files are remembered as inputs of the running command. Scopes nest (a
// command line that runs two commands and writes their results holds one over both); the outermost one starts
// with no inputs and forgets them at its end.
class CommandScope {
public:
    explicit CommandScope(CommandFiles& files);
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

private:
    CommandFiles& files_;
};

// A regular file open for reading.
class InputFile {
public:
    // Throws IoError when path is missing, unreadable, or not a regular file after following links. The file is
    // remembered in command, when given, as an input of the running command.
    explicit InputFile(const std::filesystem::path& path, CommandFiles* command = nullptr);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The size the file system gives; files such as those under /proc give 0 and are read to their end.
    [[nodiscard]] std::int64_t Size() const { return size_; }
    // Reads up to count bytes into out, fewer only at the end of the file; returns how many.
    std::size_t Read(std::uint8_t* out, std::size_t count);
    // Reads to the end of the file; throws IoError when it holds more than limit bytes.
    [[nodiscard]] std::vector<std::uint8_t> ReadAll(std::int64_t limit);

private:
    std::string name_;
    std::int64_t size_ = 0;
    std::intptr_t file_ = -1;  // the system's descriptor or handle
};

// The whole text of a regular file, at most limit bytes (IoError beyond).
[[nodiscard]] std::string ReadFileText(const std::filesystem::path& path, std::int64_t limit,
                                       CommandFiles* command = nullptr);

// What ReadTextLines and the start-up steps treat as "no file here": missing, a directory, or access refused.
[[nodiscard]] bool IsAbsentInput(const std::filesystem::path& path);

// Why Windows would not take path as the name of a file: "" when it would. A last step that is a device's name
// (CON, PRN, AUX, NUL, COM0-9, LPT0-9, in any case, with any extension and with trailing dots or spaces), a path
// in the system's device space (\\.\), or a colon past the drive (a stream of a file) is not one.
[[nodiscard]] std::string DeviceOrStreamName(std::string_view path);

// Throws IoError naming output, before anything is opened, when the system would take it as a device or a stream
// rather than a file (on Windows, see DeviceOrStreamName; elsewhere such names are ordinary). WriteWholeFile and
// RefuseOutputOverInputs see to it themselves.
void RefuseNameThatIsNoFile(const std::filesystem::path& output);

// Who named an output, which decides what WriteWholeFile does with something other than a regular file there.
enum class OutputName {
    Given,  // the user: a link's target is replaced and the link stays; a FIFO or a device is written into
    Made,   // the program, in a folder: a link, FIFO, device or socket found there is itself replaced by the file,
            // so that nothing planted at the name sends the bytes elsewhere or blocks the write
};

// Writes bytes as the whole content of path. A new file is written without a name in its folder and named once
// whole, where the system offers that (Linux). A regular file (or none elsewhere) is replaced through a new
// temporary file beside it, created exclusively and renamed into place; it is removed on any error and when the
// process is ended by SIGINT or SIGTERM, so the old file stays whole. A FIFO, a device, a terminal or the process's own
// standard output is written into, never replaced, when the user gave the name. Refused when path is an input of
// the running command (see CommandFiles), when command is given.
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes, OutputName name = OutputName::Given,
                    const CommandFiles* command = nullptr);
// The same for bytes held as bytes (an image, a ring's data).
inline void WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                           OutputName name = OutputName::Given, const CommandFiles* command = nullptr) {
    WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name, command);
}

// An output given piece by piece, so that a large one is never whole in memory: a source hands every piece of the
// content to put, in order. It may be asked more than once, and gives the whole content each time; what it throws
// ends the write as a failed write does.
using PutBytes = std::function<void(std::string_view piece)>;
using ByteSource = std::function<void(const PutBytes& put)>;
void WriteWholeFile(const std::filesystem::path& path, const ByteSource& source, OutputName name = OutputName::Given,
                    const CommandFiles* command = nullptr);

// Makes a write past the process's file size limit fail with "File too large" instead of ending the process.
// The writes of this module see to it themselves; a front end calls it before it writes its standard output.
void FailWritesPastTheSizeLimit();

// Lets the process keep at least the usual 1024 files open at once where a lower limit was set that may be
// raised (POSIX; Windows has no such limit): for a caller that keeps many files open at a time.
void AllowUsualOpenFiles();

// Calls visit with the name of each entry of folder (a path, as text) and whether it is a folder, in the order the
// system lists them. IoError naming folder when it cannot be listed. Long paths work on Windows too.
void ForEachEntry(const std::string& folder, const std::function<void(const std::string& name, bool isFolder)>& visit);

// Whether two paths name the same existing file (hard links and symbolic links included).
[[nodiscard]] bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Throws IoError, before anything is written, naming the first of outputs, in their order, that is the same file
// as one of inputs (and the first such input) or as an earlier output; an empty output stands for a file not
// wanted. The inputs are looked at only when an output exists, and each once.
void RefuseOutputsOverInputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);
void RefuseOutputOverInput(const std::filesystem::path& output, const std::filesystem::path& input);

// Holds a folder for one run at a time: a second run (another process) that asks for it gets an IoError naming
// the folder instead of racing the first one over the same files. Released when destroyed. A folder that cannot
// be opened is not held: there is nothing to race over, and what uses it reports why.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    std::intptr_t hold_ = -1;  // the system's descriptor or handle that holds the folder, -1 when not held
};

// Makes a new folder for this user only in parent, named prefix and a random tail, and returns its path. Throws
// IoError when it cannot be made.
[[nodiscard]] std::string MakeUniqueFolder(const std::filesystem::path& parent, const std::string& prefix);

}  // namespace tonvale
