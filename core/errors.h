#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace tonvale {

// The errors that end a command with a message for the user. Each message says what went wrong and names the
// file, the text or the rings concerned; the command boundary (core/command.h) shows it as it stands.
class UserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    UserError(const std::string& message, std::string file) : std::runtime_error(message), file_(std::move(file)) {}

    // The file the message names; empty when it names none.
    [[nodiscard]] const std::string& File() const { return file_; }

private:
    std::string file_;
};

// A file that cannot be opened, read or written. The message names the file and says why.
class IoError : public UserError {
public:
    IoError(const std::string& file, const std::string& why) : UserError(file + ": " + why, file) {}
};

// A text that should hold a whole number and does not. The message names the text.
class ConvertError : public UserError {
public:
    explicit ConvertError(const std::string& text) : UserError("'" + text + "' is not a valid integer value") {}
    // A number that converts but cannot be used, with the reason: "'-5' " + why.
    ConvertError(const std::string& text, const std::string& why) : UserError("'" + text + "' " + why) {}
    // The same error, found in the text of an option (its field name in Options, e.g. "MinNumRing").
    ConvertError(const ConvertError& error, std::string optionName) : UserError(error), option(std::move(optionName)) {}
    // A number within a file name or a line: "where: 'text' is not a valid integer value".
    static ConvertError In(const std::string& where, const std::string& text) {
        return ConvertError(where + ": '" + text + "' is not a valid integer value", Whole{});
    }

    std::string option;  // empty unless the text is an option's

private:
    struct Whole {};
    ConvertError(const std::string& message, Whole) : UserError(message) {}
};

// A write refused because what it would write cannot be right: two rings over the same bytes of the image, or
// bytes outside it. The message names what and where; nothing was written.
class RefusedError : public UserError {
public:
    using UserError::UserError;
};

}  // namespace tonvale
