#include "core/file_io.h"

#include <random>
#include <system_error>
#include <utility>

#include "core/errors.h"
#include "core/file_system.h"
#include "core/paths.h"

namespace tonvale {
namespace {

namespace fs = std::filesystem;
namespace sys = file_system;

constexpr std::size_t kReadChunk = 1 << 16;
constexpr int kTemporaryNameTries = 100;
constexpr int kUniqueFolderTries = 100;

std::string TooLarge(std::int64_t limit) {
    return "holds more than " + std::to_string(limit) + " bytes, more than any file of its kind; it was not read";
}

// The folder a file is created in; a bare name lies in the current directory.
fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// A random tail for new names, so that neither another run nor a file planted in advance can take it.
std::string RandomTail(std::size_t length) {
    static std::mt19937_64 engine{std::random_device{}()};
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string tail(length, '0');
    for (char& c : tail) c = kLetters[engine() % kLetters.size()];
    return tail;
}

[[noreturn]] void ThrowOverInput(const std::string& output, const std::string& input) {
    const std::string which = output == input ? "an input" : "the same file as " + input + ", an input";
    throw IoError(output, "is " + which + " of this command; name another output file");
}

void RefuseInput(const sys::FileKey& key, const std::string& name, const CommandFiles* command) {
    if (command == nullptr) return;
    if (const std::string* input = command->InputNamed(key)) ThrowOverInput(name, *input);
}

// ".NAME.RANDOM.tmp": hidden, and told apart from the target and from other writers' temporaries. Built by
// appending, as GCC 12 warns falsely (-Wrestrict) on a chain that starts with a literal in a release build.
std::string TemporaryName(const fs::path& target) {
    std::string name = ".";
    name += ToText(target.filename());
    name += '.';
    name += RandomTail(8);
    name += ".tmp";
    return name;
}

// A temporary file beside a target, created new (never through a link) and removed unless it was renamed; its
// name is known to the handler of the process's end while it exists.
class TemporaryFile {
public:
    TemporaryFile(const fs::path& target, const std::string& targetName) {
        sys::RemoveTemporariesAtEnd();
        const fs::path folder = FolderOf(target);
        for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
            path_ = folder / TemporaryName(target);
            native_ = sys::NativeName(path_);
            Register();
            bool taken = false;
            file_ = sys::CreateNew(path_, taken);
            if (file_ != sys::kNoFile) return;
            const std::string reason = sys::LastReason();
            Unregister();
            if (!taken)
                throw IoError(ToText(folder),
                              "cannot create a file for " + ToText(target.filename()) + " in this folder: " + reason);
        }
        throw IoError(targetName, "no temporary file name was free beside it");
    }
    ~TemporaryFile() {
        if (file_ != sys::kNoFile) sys::CloseFile(file_);
        if (!kept_) sys::RemoveFile(native_);
        Unregister();
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    [[nodiscard]] sys::Native File() const { return file_; }
    [[nodiscard]] const fs::path& Path() const { return path_; }
    // Closes the file; false when the last of its data could not be stored.
    bool Close() { return sys::CloseFile(std::exchange(file_, sys::kNoFile)); }
    void Keep() { kept_ = true; }

private:
    void Register() {
        if (native_.size() >= sys::kTemporaryNameMax) return;
        for (int slot = 0; slot < sys::kTemporarySlots; ++slot) {
            sys::TemporarySlot& entry = sys::gTemporaries[slot];
            if (entry.used.load(std::memory_order_acquire)) continue;
            std::copy(native_.c_str(), native_.c_str() + native_.size() + 1, entry.name);
            entry.used.store(true, std::memory_order_release);
            slot_ = slot;
            return;
        }
    }
    void Unregister() {
        if (slot_ >= 0) sys::gTemporaries[slot_].used.store(false, std::memory_order_release);
        slot_ = -1;
    }

    fs::path path_;
    fs::path::string_type native_;
    sys::Native file_ = sys::kNoFile;
    int slot_ = -1;
    bool kept_ = false;
};

// Writes every piece that source gives; IoError naming the output when the system refuses one.
void WriteFrom(sys::Native file, const std::string& name, const ByteSource& source) {
    source([&](std::string_view piece) {
        if (!sys::WriteAll(file, piece)) throw IoError(name, sys::LastReason());
    });
}

// Writes at the end of what is there: a FIFO, a device, or the file the program's own output goes to.
void WriteInto(const fs::path& path, const std::string& name, const ByteSource& source) {
    const sys::Native file = sys::OpenToWriteInto(path);
    if (file == sys::kNoFile) throw IoError(name, sys::LastReason());
    try {
        WriteFrom(file, name, source);
    } catch (...) {
        sys::CloseFile(file);
        throw;
    }
    if (!sys::CloseFile(file)) throw IoError(name, sys::LastReason());
}

void Replace(const fs::path& target, const std::string& name, const ByteSource& source,
             std::optional<std::uint32_t> mode) {
    TemporaryFile temporary(target, name);
    if (mode) sys::KeepMode(temporary.File(), *mode);
    WriteFrom(temporary.File(), name, source);
    if (!temporary.Close()) throw IoError(name, sys::LastReason());
    sys::RenameOver(temporary.Path(), target, name);
    temporary.Keep();
}

// A new file, named once whole where the system offers that, else through a temporary file.
void Create(const fs::path& target, const std::string& name, const ByteSource& source) {
    if (!sys::CreateNamedWhenWhole(target, name, [&](sys::Native file) { WriteFrom(file, name, source); }))
        Replace(target, name, source, std::nullopt);
}

// The device a file name's last step names on Windows, in upper case; "" when it names none. The system drops
// trailing dots and spaces, then looks only at what comes before the first dot, without its trailing spaces.
std::string DeviceOf(std::string_view step) {
    while (!step.empty() && (step.back() == '.' || step.back() == ' ')) step.remove_suffix(1);
    std::string_view base = step.substr(0, step.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    std::string upper(base);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return upper;
    const bool numbered = upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT"));
    return numbered && upper[3] >= '0' && upper[3] <= '9' ? upper : "";
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

namespace file_system {

// Zero from the start, with no code run for it: a slot's page is touched only when a temporary file uses it.
constinit TemporarySlot gTemporaries[kTemporarySlots];

std::string KindText(Kind kind) {
    switch (kind) {
        case Kind::Folder:
            return "is a directory, not a file";
        case Kind::Fifo:
            return "is a FIFO (a named pipe), not a regular file";
        case Kind::Device:
            return "is a device, not a regular file";
        case Kind::Socket:
            return "is a socket, not a regular file";
        case Kind::Regular:
        case Kind::Other:
            break;
    }
    return "is not a regular file";
}

}  // namespace file_system

const std::string* CommandFiles::InputNamed(const FileIdentity& id) const {
    const auto found = inputs_.find(id);
    return found == inputs_.end() ? nullptr : &found->second;
}

void CommandFiles::Remember(const FileIdentity& id, const std::string& name) {
    if (scopes_ > 0) inputs_.try_emplace(id, name);
}

CommandScope::CommandScope(CommandFiles& files) : files_(files) {
    if (files_.scopes_++ == 0) files_.inputs_.clear();
}

CommandScope::~CommandScope() {
    if (--files_.scopes_ == 0) files_.inputs_.clear();
}

InputFile::InputFile(const fs::path& path, CommandFiles* command) : name_(ToText(path)) {
    const sys::OpenedInput opened = sys::OpenForReading(path, name_);
    file_ = opened.file;
    size_ = opened.size;
    if (opened.key && command != nullptr) command->Remember(*opened.key, name_);
}

InputFile::~InputFile() {
    sys::CloseFile(file_);
}

std::size_t InputFile::Read(std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const std::int64_t got = sys::ReadSome(file_, out + done, count - done);
        if (got < 0) throw IoError(name_, sys::LastReason());
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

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

std::string ReadFileText(const fs::path& path, std::int64_t limit, CommandFiles* command) {
    InputFile file(path, command);
    const std::vector<std::uint8_t> bytes = file.ReadAll(limit);
    return std::string(bytes.begin(), bytes.end());
}

bool IsAbsentInput(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status) || status.type() == fs::file_type::not_found) return true;
    return sys::ReadingRefused(path);
}

std::string DeviceOrStreamName(std::string_view path) {
    if (path.starts_with(R"(\\.\)") || path.starts_with("//./"))
        return "lies in the system's device space, not among its files";
    if (path.starts_with(R"(\\?\)")) path.remove_prefix(4);  // the long form, which takes the rest as it stands
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') path.remove_prefix(2);
    if (path.find(':') != std::string_view::npos)
        return "holds a colon past the drive, which Windows takes as a stream of a file, not as a file of its own";
    const std::size_t separator = path.find_last_of(R"(/\)");
    const std::string device = DeviceOf(separator == std::string_view::npos ? path : path.substr(separator + 1));
    if (!device.empty()) return "is the name of the device " + device + " on Windows, not of a file";
    return "";
}

void RefuseNameThatIsNoFile(const fs::path& output) {
    if (!sys::NamesDevicesAndStreams()) return;
    const std::string name = ToText(output);
    if (const std::string why = DeviceOrStreamName(name); !why.empty())
        throw IoError(name, why + "; name another output file");
}

void WriteWholeFile(const fs::path& path, std::string_view bytes, OutputName outputName, const CommandFiles* command) {
    WriteWholeFile(
        path, [bytes](const PutBytes& put) { put(bytes); }, outputName, command);
}

void WriteWholeFile(const fs::path& path, const ByteSource& source, OutputName outputName,
                    const CommandFiles* command) {
    RefuseNameThatIsNoFile(path);
    const std::string name = ToText(path);
    // A new file is the common case of a name the program made (a ring extracted): nothing there, not even a link.
    if (outputName == OutputName::Made) {
        const sys::Planted planted = sys::PlantedAt(path);
        if (planted == sys::Planted::Nothing) return Create(path, name, source);
        if (planted == sys::Planted::Replaceable) return Replace(path, name, source, std::nullopt);
    }
    using What = sys::OutputTarget::What;
    const sys::OutputTarget target = sys::LookAt(path, name);
    if (target.what == What::Missing) return Create(target.replaced, name, source);
    if (target.key) RefuseInput(*target.key, name, command);
    if (target.what == What::Folder) throw IoError(name, sys::KindText(sys::Kind::Folder));
    if (target.what == What::Special || (target.key && sys::IsStandardStream(*target.key)))
        return WriteInto(path, name, source);
    Replace(target.replaced, name, source, target.mode);
}

bool SameFile(const fs::path& a, const fs::path& b) {
    const auto keyA = sys::KeyOf(a);
    const auto keyB = sys::KeyOf(b);
    return keyA && keyB && *keyA == *keyB;
}

void RefuseOutputOverInput(const fs::path& output, const fs::path& input) {
    RefuseOutputsOverInputs({ToText(output)}, {ToText(input)});
}

void RefuseOutputsOverInputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
    std::vector<std::optional<sys::FileKey>> outputKeys(outputs.size());
    std::vector<std::optional<sys::FileKey>> inputKeys;  // looked up once, for the first output that exists
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].empty()) continue;
        const fs::path output = ToPath(outputs[i]);
        RefuseNameThatIsNoFile(output);
        const std::optional<sys::FileKey>& key = outputKeys[i] = sys::KeyOf(output);
        if (key) {  // nothing there yet: no input can be it
            if (inputKeys.empty())
                for (const std::string& input : inputs) inputKeys.push_back(sys::KeyOf(ToPath(input)));
            for (std::size_t j = 0; j < inputs.size(); ++j)
                if (inputKeys[j] == key) ThrowOverInput(outputs[i], inputs[j]);
        }
        for (std::size_t j = 0; j < i; ++j)
            if (outputs[j] == outputs[i] || (key && outputKeys[j] == key))
                throw IoError(outputs[i], "is also named for another output of this command; name two different files");
    }
}

FolderLock::FolderLock(const fs::path& folder) {
    bool busy = false;
    hold_ = sys::HoldFolder(folder, busy);
    if (busy)
        throw IoError(ToText(folder), "another run of the program is working in this folder; try again when it ends");
}

FolderLock::~FolderLock() {
    if (hold_ != sys::kNoFile) sys::ReleaseFolder(hold_);
}

std::string MakeUniqueFolder(const fs::path& parent, const std::string& prefix) {
    for (int attempt = 0; attempt < kUniqueFolderTries; ++attempt) {
        const fs::path folder = parent / ToPath(prefix + RandomTail(6));
        bool taken = false;
        if (sys::MakeNewFolder(folder, taken)) return ToText(folder);
        if (!taken) throw IoError(ToText(folder), "cannot make a temporary folder: " + sys::LastReason());
    }
    throw IoError(ToText(parent / ToPath(prefix + "XXXXXX")), "cannot make a temporary folder");
}

}  // namespace tonvale
