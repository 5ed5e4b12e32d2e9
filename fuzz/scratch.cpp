/*
 * Provides one randomly named temporary folder per process, named subfolders that start empty, and
 * whole-file writes. A static object owns the folder, so paths into it are dead once static
 * destructors have run.
 */
#include "fuzz/scratch.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tonvale::fuzz {
namespace {

namespace fs = std::filesystem;

class Folder {
public:
    Folder() {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            constexpr std::string_view kDigits = "0123456789abcdef";
            std::string tail(8, '0');
            for (char& c : tail) c = kDigits[random() % kDigits.size()];
            const fs::path path = fs::temp_directory_path() / ("tonvale-fuzz-" + tail);
            // False means the name already exists; another tail is tried, so a folder made by
            // someone else is not adopted. Other failures throw at once.
            if (fs::create_directory(path)) {
                path_ = path;
                return;
            }
        }
        throw std::runtime_error("no scratch folder could be made in " + fs::temp_directory_path().string());
    }
    ~Folder() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    [[nodiscard]] const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

const fs::path& ScratchDir() {
    static const Folder folder;
    return folder.Path();
}

fs::path EmptyScratchFolder(std::string_view name) {
    const fs::path path = ScratchDir() / name;
    fs::remove_all(path);
    fs::create_directory(path);
    return path;
}

void WriteBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out write errors that closing in the destructor would hide; a failed
    // open is caught too.
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace tonvale::fuzz
