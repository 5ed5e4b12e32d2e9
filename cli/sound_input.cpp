#include "cli/sound_input.h"

#include <algorithm>
#include <cctype>

#include "core/file_io.h"
#include "core/paths.h"

namespace tonvale {

std::vector<std::uint8_t> ReadSoundInput(const std::string& path, CommandFiles& command) {
    return InputFile(ToPath(path), &command).ReadAll(kMaxSoundInput);
}

std::string LowerExtension(const std::string& path) {
    std::string extension = ToText(ToPath(path).extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace tonvale
