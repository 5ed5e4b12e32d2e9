#pragma once

#include <stdexcept>
#include <string>
#include <utility>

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
    // The same error, found in the text of an option (its field name in Options, e.g. "MinNumRing").
    ConvertError(const ConvertError& error, std::string optionName)
        : std::runtime_error(error), option(std::move(optionName)) {}
    // A number within a file name or a line: "where: 'text' is not a valid integer value".
    static ConvertError In(const std::string& where, const std::string& text) {
        return ConvertError(where + ": '" + text + "' is not a valid integer value", Whole{});
    }

    std::string option;  // empty unless the text is an option's

private:
    struct Whole {};
    ConvertError(const std::string& message, Whole) : std::runtime_error(message) {}
};

}  // namespace tonvale
