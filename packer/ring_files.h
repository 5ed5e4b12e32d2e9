#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/records.h"

namespace tonvale {

// The bytes of the collected ring files, by their RingList index. Each file is read from disk once, when its
// bytes are first needed, and at most one byte past its collected size is read: enough to tell that it grew.
class RingFiles {
public:
    // Files read are inputs of command, when given.
    explicit RingFiles(CommandFiles* command = nullptr) : command_(command) {}
    // The ring file's bytes; throws IoError naming the file when it cannot be opened or read.
    const std::vector<std::uint8_t>& Bytes(std::size_t index, const ring& r);
    // Appends the ring file's bytes, at most its collected size, to out and returns how many the file holds, at
    // most one past that size. Placing a ring is the last use of its bytes: they are read straight into out, or
    // moved there when they were read before, and no longer held.
    std::size_t MoveTo(std::vector<std::uint8_t>& out, std::size_t index, const ring& r);

private:
    CommandFiles* command_;
    std::map<std::size_t, std::vector<std::uint8_t>> bytes_;  // a map keeps earlier answers in place
};

// The size of a file, an input of command when given; throws IoError naming it when it is a directory or cannot be
// opened.
[[nodiscard]] std::int64_t RingFileSize(const std::string& path, CommandFiles* command = nullptr);

}  // namespace tonvale
