#pragma once

#include <stdexcept>
#include <string>

namespace tonvale {

// A file that cannot be opened, read or written. The message names the file and says why.
class IoError : public std::runtime_error {
public:
    IoError(const std::string& file, const std::string& why) : std::runtime_error(file + ": " + why) {}
};

// A text that should hold a whole number and does not. The message names the text.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const std::string& text)
        : std::runtime_error("'" + text + "' is not a valid integer value") {}
    // A number that converts but cannot be used, with the reason: "'-5' " + why.
    ConvertError(const std::string& text, const std::string& why) : std::runtime_error("'" + text + "' " + why) {}
};

}  // namespace tonvale
