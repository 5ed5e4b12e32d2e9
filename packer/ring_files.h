#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/records.h"

namespace tonvale {

// The bytes of the collected ring files, by their RingList index. Each file is read from disk once, when its
// bytes are first needed: by the duplicate search, which keeps them, or by the patch, which takes them.
class RingFiles {
public:
    // Files read are inputs of command, when given. A placed ring's file stays open until its bytes are taken, so
    // a full set keeps 256 open: the process's limit is raised to the usual one where it was set lower.
    explicit RingFiles(CommandFiles* command = nullptr) : command_(command) { AllowUsualOpenFiles(); }
    // The ring file's bytes, at most one past its collected size: enough to tell that it grew. Throws IoError
    // naming the file when it cannot be opened or read.
    const std::vector<std::uint8_t>& Bytes(std::size_t index, const ring& r);
    // Opens the ring file for its placement, unless its bytes were read before, and returns how many bytes it
    // holds, at most one past its collected size; the file stays open until its bytes are taken.
    std::size_t Open(std::size_t index, const ring& r);
    // Appends the ring file's bytes, at most its collected size, to out; they are no longer held, nor is the file.
    void Take(std::size_t index, const ring& r, std::vector<std::uint8_t>& out);

private:
    CommandFiles* command_;
    std::map<std::size_t, std::vector<std::uint8_t>> bytes_;  // a map keeps earlier answers in place
    std::map<std::size_t, InputFile> open_;
};

// The size of a file, an input of command when given; throws IoError naming it when it is a directory or cannot be
// opened.
[[nodiscard]] std::int64_t RingFileSize(const std::string& path, CommandFiles* command = nullptr);

}  // namespace tonvale
