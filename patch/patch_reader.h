#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"

namespace tonvale {

// The patch format as outside patchers read it. A patch is text in the Windows Cyrillic code page; CR LF, LF and
// a lone CR each end a line, and a UTF-8 byte-order mark in front is skipped. Its statements:
//   AAAAAA: NEW            a data line: the new bytes written from address AAAAAA (hex, "0x" allowed, at most
//   AAAAAA: OLD NEW        FFFFFFFF); with old bytes, the bytes the image must hold there first (at least as
//                          many as there are new bytes). Bytes are hex digits in pairs, "0x..." numbers (little
//                          endian, up to 4 bytes), "0n..." binary, "0i..." decimal, "..." and '...' strings,
//                          joined by commas; "\" at a line's end continues the bytes on the next line.
//   +OFFSET, -OFFSET       adds OFFSET (hex) to the address of every later data line, until the next one.
//   #pragma enable NAME    or disable: old_equal_ff (a data line without old bytes expects FF bytes), undo (the
//                          lines under "disable undo" are never undone), and three that only decide warnings.
//   ; // #  comments to the line's end, /* */ comments over any lines.
// A "*/" without its "/*" and an unclosed "/*" are warned about; so is an offset or a pragma not set back by the
// end of the patch, and a pragma that sets what is already set.

// The largest patch file read: as large as the largest image.
inline constexpr std::int64_t kMaxPatchFileSize = std::int64_t{1} << 30;

// A patch that cannot be read or applied. The message begins with "line N: ", or with the patch file's name and
// then "line N: " once the file is named.
class PatchError : public UserError {
public:
    PatchError(int line, const std::string& why);
    // The same error, found in the patch file named file.
    [[nodiscard]] PatchError In(const std::string& file) const;
    int line;  // counted from 1

private:
    PatchError(const std::string& message, int lineNumber, const std::string& file)
        : UserError(message, file), line(lineNumber) {}
};

// One data line, its bytes viewing memory of the Patch (or of the reader, for a line handed to a visitor).
struct PatchLine {
    int line = 0;                            // where the address stands, counted from 1
    std::int64_t address = 0;                // with the offset in force; may lie outside any image
    std::span<const std::uint8_t> oldBytes;  // empty when the line expects nothing; may be longer than newBytes
    std::span<const std::uint8_t> newBytes;
    bool oldFromPragma = false;  // the old bytes are FF bytes that "#pragma enable old_equal_ff" implied
    bool undoable = true;        // false under "#pragma disable undo"
    std::int64_t newBytesAt = 0; // where the text of the new bytes begins, counted in bytes of the patch text
};

// Something the patch leaves as outside patchers warn about, though it can be applied.
struct PatchWarning {
    enum class Kind {
        OffsetLeftSet,      // the patch ends with an offset other than 0 in force
        PragmaLeftSet,      // the patch ends with a pragma other than its default
        PragmaWithoutEffect,
        UnclosedComment,    // a "/*" that no "*/" closes: the rest of the patch is comment
        StrayCommentEnd,    // a "*/" outside any comment
    };
    Kind kind = Kind::OffsetLeftSet;
    int line = 0;
    std::string why;  // without the line
};

// A patch read whole: its data lines in order, their bytes in one block, and its warnings. Moving keeps the
// lines' views valid; a copy would not, so there is none.
class Patch {
public:
    Patch() = default;
    Patch(Patch&&) = default;
    Patch& operator=(Patch&&) = default;
    Patch(const Patch&) = delete;
    Patch& operator=(const Patch&) = delete;

    [[nodiscard]] std::span<const PatchLine> Lines() const { return lines_; }
    [[nodiscard]] auto begin() const { return lines_.begin(); }
    [[nodiscard]] auto end() const { return lines_.end(); }
    [[nodiscard]] std::size_t size() const { return lines_.size(); }
    [[nodiscard]] const std::vector<PatchWarning>& Warnings() const { return warnings_; }
    // No data line writes a byte: empty, only comments, or only lines without new bytes.
    [[nodiscard]] bool WritesNothing() const;

private:
    friend class PatchCollector;
    std::vector<PatchLine> lines_;
    std::vector<std::uint8_t> bytes_;
    std::vector<PatchWarning> warnings_;
};

// Reads a patch text. Throws PatchError for the first statement that the format does not allow.
[[nodiscard]] Patch ReadPatch(std::string_view text);

// Reads a patch file (at most 1 GiB) in pieces, never whole in memory. Throws IoError naming the file when it
// cannot be read, PatchError as ReadPatch.
[[nodiscard]] Patch ReadPatchFile(const std::filesystem::path& path);

// Reads a patch text as ReadPatchFile reads a file: in pieces of about piece bytes, each statement that a piece
// ends inside read again once the next has come. The same patch as ReadPatch gives, whatever the piece.
[[nodiscard]] Patch ReadPatchInPieces(std::string_view text, std::size_t piece);

// Hands each data line of a patch to a visitor as it is read, its bytes valid only during the call; returns the
// warnings. Throws as ReadPatch and ReadPatchFile, and whatever the visitor throws.
using PatchLineVisitor = std::function<void(const PatchLine&)>;
std::vector<PatchWarning> VisitPatch(std::string_view text, const PatchLineVisitor& visit);
std::vector<PatchWarning> VisitPatchFile(const std::filesystem::path& path, const PatchLineVisitor& visit);

}  // namespace tonvale
