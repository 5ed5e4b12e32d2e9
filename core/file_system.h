#pragma once

// The low-level file operations the rules of core/file_io.cpp stand on, one implementation per system
// (file_io_posix.cpp, file_io_windows.cpp). Used by those files only: everything else goes through file_io.h.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/file_io.h"

namespace tonvale::file_system {

// An open file: a descriptor, or a HANDLE held as an integer. kNoFile where none is open.
using Native = std::intptr_t;
inline constexpr Native kNoFile = -1;

using FileKey = FileIdentity;
using FileKeyHash = FileIdentityHash;

// What a name holds, in the words of the messages.
enum class Kind { Regular, Folder, Fifo, Device, Socket, Other };

// The reason the last failed operation of this header gave, in the words the program uses on every system.
// Read it before any other call of the system.
[[nodiscard]] std::string LastReason();

// Whether the system takes some names for devices or streams rather than files (see DeviceOrStreamName).
[[nodiscard]] bool NamesDevicesAndStreams();

// The name the system's calls take for path (on Windows the long form past the classic length limit).
[[nodiscard]] std::filesystem::path::string_type NativeName(const std::filesystem::path& path);

// The words for a kind of file that is no regular file, in the messages of both systems.
[[nodiscard]] std::string KindText(Kind kind);

// A regular file opened for reading, links followed, with what its open descriptor tells.
struct OpenedInput {
    Native file = kNoFile;
    std::int64_t size = 0;
    std::optional<FileKey> key;
};
// Throws IoError naming the file (name) when it cannot be opened or is no regular file.
[[nodiscard]] OpenedInput OpenForReading(const std::filesystem::path& path, const std::string& name);
// Reads up to count bytes once; 0 at the end, -1 on a failure (LastReason).
[[nodiscard]] std::int64_t ReadSome(Native file, std::uint8_t* out, std::size_t count);
// False when the last of the data written could not be stored (LastReason).
bool CloseFile(Native file);
// Whether the system refuses to read path for lack of permission (it exists and is no folder).
[[nodiscard]] bool ReadingRefused(const std::filesystem::path& path);

// The key of what path names, links followed; none when nothing is there or it cannot be looked at.
[[nodiscard]] std::optional<FileKey> KeyOf(const std::filesystem::path& path);
// Whether the file of key is where the process's standard output or standard error goes.
[[nodiscard]] bool IsStandardStream(const FileKey& key);

// What a name the program makes already holds, before it is written.
enum class Planted {
    Nothing,      // no entry at all, not even a link
    Replaceable,  // a link, FIFO, device or socket: itself replaced by the file
    Other,        // a regular file or a folder, or what cannot be told here: looked at as a given name is
};
[[nodiscard]] Planted PlantedAt(const std::filesystem::path& path);

// What an output's name leads to, links followed.
struct OutputTarget {
    enum class What { Missing, Regular, Folder, Special } what = What::Missing;
    std::optional<FileKey> key;
    std::filesystem::path replaced;     // where a new file takes the place of what is there (a link's target)
    std::optional<std::uint32_t> mode;  // the permissions the new file keeps
};
// Throws IoError naming the output when the system cannot tell.
[[nodiscard]] OutputTarget LookAt(const std::filesystem::path& path, const std::string& name);

// Writes all of bytes; false when the system refuses (LastReason).
bool WriteAll(Native file, std::string_view bytes);
// Opens what is at path (a FIFO, a device, a standard stream) to write at its end; kNoFile on a failure.
[[nodiscard]] Native OpenToWriteInto(const std::filesystem::path& path);
// Creates path new for writing, never through a link; kNoFile on a failure, taken telling a name already there.
[[nodiscard]] Native CreateNew(const std::filesystem::path& path, bool& taken);
// Gives a new file the permissions of the one it replaces, where the system has them.
void KeepMode(Native file, std::uint32_t mode);
void RemoveFile(const std::filesystem::path::string_type& nativeName);
// Names the file from in place of to; IoError naming the output (name) when refused.
void RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, const std::string& name);
// Writes a new file at target without a name in its folder and names it once write has filled it, where the system
// offers that; false, with nothing in the folder, where it does not or the name could not be given.
bool CreateNamedWhenWhole(const std::filesystem::path& target, const std::string& name,
                          const std::function<void(Native file)>& write);
// Makes the ends of the process that the system lets a program handle (an interrupt, a closed console) remove the
// temporary files in gTemporaries first. Once per process; later calls do nothing.
void RemoveTemporariesAtEnd();

// The names of temporary files being written, for the handler of the process's end: fixed storage, no allocation
// there. A slot's name is whole before its used flag is set.
inline constexpr int kTemporarySlots = 16;
inline constexpr std::size_t kTemporaryNameMax = 4096;
struct TemporarySlot {
    std::atomic<bool> used{false};
    std::filesystem::path::value_type name[kTemporaryNameMax]{};
};
extern TemporarySlot gTemporaries[kTemporarySlots];

// Holds folder against other runs: the handle of the hold, kNoFile when the folder cannot be opened (nothing
// to race over). busy when another run holds it.
[[nodiscard]] Native HoldFolder(const std::filesystem::path& folder, bool& busy);
void ReleaseFolder(Native hold);

// Makes folder, new and for this user only; false on a failure (LastReason), taken telling a name already there.
bool MakeNewFolder(const std::filesystem::path& folder, bool& taken);

}  // namespace tonvale::file_system
