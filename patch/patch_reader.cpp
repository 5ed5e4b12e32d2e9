#include "patch/patch_reader.h"

#include <algorithm>
#include <optional>

#include "core/escaped_text.h"
#include "core/file_io.h"
#include "core/number_text.h"

namespace tonvale {
namespace {

constexpr std::size_t kMaxAddressDigits = 8;
constexpr std::int64_t kMaxPatchFileSize = std::int64_t{1} << 30;  // as large as the largest image

// A line where its bytes were written, to name it when a later line contradicts it.
struct Written {
    std::int64_t address;
    std::int64_t count;
    int line;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The part of a line in front of its comment, which begins at the first ";" or "//".
std::string_view WithoutComment(std::string_view line) {
    return line.substr(0, std::min(line.find(';'), line.find("//")));
}

bool IsHex(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return HexDigit(c) >= 0; });
}

std::vector<std::uint8_t> HexBytes(int line, std::string_view hex) {
    if (!IsHex(hex)) throw PatchError(line, "'" + EscapeUnprintable(hex) + "' is not hexadecimal");
    if (hex.size() % 2 != 0) throw PatchError(line, "odd number of hex digits in '" + EscapeUnprintable(hex) + "'");
    std::vector<std::uint8_t> bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
    return bytes;
}

// The words of a text separated by blanks.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    while (!(text = Trim(text)).empty()) {
        std::size_t end = 0;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        words.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return words;
}

// A data line, or nothing for a line without data.
std::optional<PatchLine> ParseLine(int line, std::string_view text) {
    if (Trim(text).starts_with("#pragma")) return std::nullopt;
    const std::string_view content = Trim(WithoutComment(text));
    if (content.empty()) return std::nullopt;

    const std::size_t colon = content.find(':');
    const std::string_view address = Trim(content.substr(0, colon));
    if (colon == std::string_view::npos || !IsHex(address))
        throw PatchError(line, "'" + EscapeUnprintable(content) + "' is not a data line");
    if (address.size() > kMaxAddressDigits)
        throw PatchError(line, "address " + EscapeUnprintable(address) + " is too long");

    const std::vector<std::string_view> words = Words(content.substr(colon + 1));
    if (words.empty()) throw PatchError(line, "no bytes after the address");
    if (words.size() > 2) throw PatchError(line, "more than old and new bytes after the address");

    PatchLine data;
    data.line = line;
    data.address = std::stoll(std::string(address), nullptr, 16);
    data.newBytes = HexBytes(line, words.back());
    if (words.size() == 2) {
        data.oldBytes = HexBytes(line, words.front());
        if (data.oldBytes.size() != data.newBytes.size())
            throw PatchError(line, "old and new bytes differ in length (" + std::to_string(data.oldBytes.size()) +
                                       " and " + std::to_string(data.newBytes.size()) + " bytes)");
    }
    return data;
}

int WriterOf(const std::vector<Written>& written, std::int64_t address) {
    const auto it = std::find_if(written.begin(), written.end(), [&](const Written& w) {
        return w.address <= address && address < w.address + w.count;
    });
    return it->line;
}

PatchedImage WithoutFaults(PatchedImage patched) {
    if (!patched.faults.empty()) throw PatchError(patched.faults.front().line, patched.faults.front().why);
    return patched;
}

}  // namespace

PatchError::PatchError(int lineNumber, const std::string& why)
    : UserError("line " + std::to_string(lineNumber) + ": " + why), line(lineNumber) {}

PatchError PatchError::In(const std::string& file) const {
    return {file + ": " + what(), line};
}

std::string ReadPatchFile(const std::filesystem::path& path) {
    return ReadFileText(path, kMaxPatchFileSize);
}

std::vector<PatchLine> ReadPatch(std::string_view patch) {
    std::vector<PatchLine> lines;
    int line = 0;
    while (!patch.empty()) {
        ++line;
        const std::size_t end = std::min(patch.find('\n'), patch.size());
        const std::string_view text = patch.substr(0, end);
        patch.remove_prefix(std::min(end + 1, patch.size()));
        if (std::optional<PatchLine> data = ParseLine(line, text)) lines.push_back(std::move(*data));
    }
    return lines;
}

PatchedImage ApplyPatchLines(std::span<const std::uint8_t> image, const std::vector<PatchLine>& lines) {
    const auto size = static_cast<std::int64_t>(image.size());
    PatchedImage result;
    result.bytes.assign(image.begin(), image.end());
    std::vector<bool> isWritten(image.size());
    std::vector<Written> written;
    const auto fault = [&](int line, LineFault::Kind kind, const std::string& why) {
        result.faults.push_back({line, kind, why});
    };

    for (const PatchLine& data : lines) {
        const auto count = static_cast<std::int64_t>(data.newBytes.size());
        if (data.address > size || count > size - data.address) {
            fault(data.line, LineFault::Kind::Outside,
                  "bytes " + Hex6(data.address) + " to " + Hex6(data.address + count - 1) + " lie outside the image (" +
                      std::to_string(size) + " bytes)");
            continue;
        }
        std::string mismatch;
        std::int64_t mismatches = 0;
        std::string contradiction;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t at = data.address + i;
            const std::uint8_t value = data.newBytes[i];
            const auto index = static_cast<std::size_t>(at);
            if (!data.oldBytes.empty() && image[index] != data.oldBytes[i] && mismatches++ == 0)
                mismatch = "the image holds " + Hex2(image[index]) + " at " + Hex6(at) + ", the line expects " +
                           Hex2(data.oldBytes[i]);
            if (isWritten[index]) {
                if (result.bytes[index] != value && contradiction.empty())
                    contradiction = "writes " + Hex2(value) + " at " + Hex6(at) + ", where line " +
                                    std::to_string(WriterOf(written, at)) + " wrote " + Hex2(result.bytes[index]);
                continue;
            }
            isWritten[index] = true;
            result.bytes[index] = value;
            ++result.bytesWritten;
            if (value != image[index]) ++result.bytesChanged;
        }
        if (mismatches > 1) mismatch += " (" + std::to_string(mismatches) + " bytes of the line differ)";
        if (!mismatch.empty()) fault(data.line, LineFault::Kind::OldBytes, mismatch);
        if (!contradiction.empty()) fault(data.line, LineFault::Kind::Contradiction, contradiction);
        written.push_back({data.address, count, data.line});
        ++result.dataLines;
    }
    return result;
}

PatchedImage ApplyPatch(std::span<const std::uint8_t> image, std::string_view patch) {
    return WithoutFaults(ApplyPatchLines(image, ReadPatch(patch)));
}

PatchedImage UndoPatch(std::span<const std::uint8_t> image, std::string_view patch) {
    std::vector<PatchLine> lines = ReadPatch(patch);
    for (PatchLine& data : lines) {
        if (data.oldBytes.empty()) throw PatchError(data.line, "carries no old bytes, so it cannot be undone");
        std::swap(data.oldBytes, data.newBytes);
    }
    return WithoutFaults(ApplyPatchLines(image, lines));
}

}  // namespace tonvale
