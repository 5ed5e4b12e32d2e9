#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tonvale {

// A path from the command line as a dialog would return it: absolute (a relative one taken from the current
// directory), without "." or ".." steps and without a trailing separator. It names the file the system would
// open for the text: a link in front of ".." is resolved. Throws IoError for an empty text.
[[nodiscard]] std::string DialogPath(std::string_view text);

// Makes the folder and its missing parents; a folder already there is kept. Throws IoError naming it when it
// cannot be made (a file in the way, no permission).
void MakeFolders(const std::string& dir);

}  // namespace tonvale
