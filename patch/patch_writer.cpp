#include "patch/patch_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/errors.h"
#include "core/escaped_text.h"
#include "core/file_io.h"
#include "core/maker.h"
#include "core/number_text.h"
#include "core/paths.h"

namespace tonvale {
namespace {

constexpr std::size_t kBytesPerLine = 16;
constexpr std::size_t kBannerWidth = 40;
constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kDigits = "0123456789ABCDEF";

// Every byte's two hex digits, so that a data line is made by copying, not by formatting each byte.
constexpr std::array<char, 512> kHexPairs = [] {
    std::array<char, 512> pairs{};
    for (std::size_t b = 0; b < 256; ++b) {
        pairs[2 * b] = kDigits[b >> 4];
        pairs[2 * b + 1] = kDigits[b & 0xF];
    }
    return pairs;
}();

constexpr std::size_t kChunk = std::size_t{1} << 16;
// The widest data line: an address of eight digits, ": ", old and new bytes with a space between, the line end.
constexpr std::size_t kWidestLine = 8 + 2 + 4 * kBytesPerLine + 1 + kEol.size();

char* Put(char* out, std::string_view text) {
    return std::copy(text.begin(), text.end(), out);
}

char* PutHex(char* out, std::span<const std::uint8_t> bytes) {
    std::size_t at = 0;
#ifdef __SSE2__
    // Sixteen bytes at once: their nibbles spread into 32 bytes in the order of the text, then each made a digit.
    const __m128i lowNibble = _mm_set1_epi8(0x0F);
    const __m128i nine = _mm_set1_epi8(9);
    for (; at + 16 <= bytes.size(); at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
        const __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), lowNibble);
        const __m128i low = _mm_and_si128(v, lowNibble);
        for (const __m128i nibbles : {_mm_unpacklo_epi8(high, low), _mm_unpackhi_epi8(high, low)}) {
            const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, nine), _mm_set1_epi8('A' - '9' - 1));
            const __m128i digits = _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digits);
            out += 16;
        }
    }
#endif
    for (; at < bytes.size(); ++at) {
        std::memcpy(out, &kHexPairs[2 * std::size_t{bytes[at]}], 2);
        out += 2;
    }
    return out;
}

// The patch's text, formatted into a buffer of its own that is handed on whenever it fills: a patch with megabytes
// of data lines is never whole in memory, and each line is formatted where it goes.
class PatchOut {
public:
    explicit PatchOut(const PutBytes& put) : put_(put), buffer_(new char[kChunk]) {}
    PatchOut(const PatchOut&) = delete;
    PatchOut& operator=(const PatchOut&) = delete;

    void Text(std::string_view text) {
        if (text.size() > kChunk) {
            Flush();
            put_(text);
        } else {
            Commit(Put(Room(text.size()), text));
        }
    }
    void Line(std::string_view line) {
        Text(line);
        Text(kEol);
    }
    void Padded(std::string line) {
        if (line.size() < kBannerWidth) line.resize(kBannerWidth, ' ');
        Line(line);
    }

    // Room for count bytes (at most kChunk) at the end of the text; Commit says where what was put there ends.
    char* Room(std::size_t count) {
        if (used_ + count > kChunk) Flush();
        return buffer_.get() + used_;
    }
    void Commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

    void Flush() {
        if (used_ > 0) put_(std::string_view(buffer_.get(), used_));
        used_ = 0;
    }

private:
    const PutBytes& put_;
    std::unique_ptr<char[]> buffer_;  // not filled first: every byte handed on was formatted
    std::size_t used_ = 0;
};

// The digits of an address: upper-case hex, at least six.
std::size_t AddressDigits(std::int64_t address) {
    std::size_t digits = 6;
    for (auto bits = static_cast<std::uint32_t>(address) >> 24; bits != 0; bits >>= 4) ++digits;
    return digits;
}

void RefuseOutsideImage(std::int64_t address, std::size_t count, std::span<const std::uint8_t> image) {
    if (!image.empty() && (address < 0 || address + static_cast<std::int64_t>(count) > std::ssize(image)))
        throw RefusedError("patch bytes from " + Hex6(address) + " on lie outside the image");
}

constexpr std::array<std::uint8_t, kBytesPerLine> kErasedLine = [] {
    std::array<std::uint8_t, kBytesPerLine> line{};
    line.fill(0xFF);
    return line;
}();

// The count bytes of the data line at offset at of bytes followed by erased flash (0xFF): a view into bytes or
// into an erased line where the line lies in one alone, else the two joined in line.
std::span<const std::uint8_t> LineBytes(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count,
                                        std::array<std::uint8_t, kBytesPerLine>& line) {
    if (at + count <= bytes.size()) return bytes.subspan(at, count);
    if (at >= bytes.size()) return std::span(kErasedLine).first(count);
    line = kErasedLine;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), line.begin());
    return std::span<const std::uint8_t>(line).first(count);
}

// The data lines of bytes followed by erased bytes (0xFF), the first at address. With an image, each line
// carries the image's bytes at its addresses as old bytes in front of the new ones.
void PutDataLines(PatchOut& out, std::int64_t address, std::span<const std::uint8_t> bytes, std::size_t erased,
                  std::span<const std::uint8_t> image) {
    const std::size_t total = bytes.size() + erased;
    std::array<std::uint8_t, kBytesPerLine> joined{};
    for (std::size_t at = 0; at < total; at += kBytesPerLine, address += kBytesPerLine) {
        char* const line = out.Room(kWidestLine);
        const std::size_t digits = AddressDigits(address);
        auto bits = static_cast<std::uint32_t>(address);
        if (digits == 6) {  // nearly every address: its three bytes as pairs of digits
            const std::array<std::uint8_t, 3> addressBytes = {static_cast<std::uint8_t>(bits >> 16),
                                                              static_cast<std::uint8_t>(bits >> 8),
                                                              static_cast<std::uint8_t>(bits)};
            PutHex(line, addressBytes);
        } else {
            for (std::size_t k = digits; k-- > 0; bits >>= 4) line[k] = kDigits[bits & 0xF];
        }
        char* end = Put(line + digits, ": ");
        const std::size_t count = std::min(kBytesPerLine, total - at);
        if (!image.empty()) {
            end = PutHex(end, image.subspan(static_cast<std::size_t>(address), count));
            *end++ = ' ';
        }
        out.Commit(Put(PutHex(end, LineBytes(bytes, at, count, joined)), kEol));
    }
}

// The bytes the placed rings take in a block.
std::size_t Placed(const blo& block) {
    return static_cast<std::size_t>(block.next - block.start);
}

// The erased bytes written behind a block's data: when free space is filled, the bytes no ring took from next to
// stop, both included, of a block that has any usable byte left.
std::size_t ErasedBehind(const blo& block, bool fillFree) {
    return fillFree && block.next < block.stop ? static_cast<std::size_t>(block.stop - block.next + 1) : 0;
}

// Hands the whole text of the patch to put (see PatchText).
void PutPatch(const PutBytes& put, std::string_view ringDir, std::int32_t RIT, std::span<const std::uint8_t> newRit,
              const std::vector<blo>& blocks, const BlockData& data, bool fillFree,
              std::span<const std::uint8_t> image) {
    RefuseOutsideImage(RIT, newRit.size(), image);
    for (const blo& block : blocks)
        RefuseOutsideImage(block.start, Placed(block) + ErasedBehind(block, fillFree), image);

    PatchOut out(put);
    out.Line("; ______________________________________");
    out.Line(";            Generated by:              ");
    out.Padded(";  T O N V A L E");
    out.Line(";  ===============----===============   ");
    out.Padded(";      [" + std::string(kMakerUrl) + "]");
    out.Line("; ______________________________________");
    out.Line(";Path to rings was:");
    out.Text(";");
    out.Line(EscapeControls(ringDir));  // a line break in a folder name must not end the comment
    out.Line(";If you want to UNDO patch - remark next");
    out.Line(";line and save \"_REPAIR\" :");
    out.Line("#pragma disable warn_no_old_on_apply");
    out.Line("; RIT   .______________ ._______________");
    PutDataLines(out, RIT, newRit, 0, image);
    out.Text("\r\n;_Rings Blocks_________ ._______________\r\n\r\n");
    for (const blo& block : blocks) {
        const std::span<const std::uint8_t> bytes = Placed(block) > 0 ? data(block) : std::span<const std::uint8_t>();
        PutDataLines(out, block.start, bytes, ErasedBehind(block, fillFree), image);
    }
    out.Text("#pragma enable warn_no_old_on_apply\r\n");
    out.Flush();
}

std::size_t LineCount(std::size_t bytes) {
    return (bytes + kBytesPerLine - 1) / kBytesPerLine;
}

}  // namespace

std::string PatchText(std::string_view ringDir, std::int32_t RIT, std::span<const std::uint8_t> newRit,
                      const std::vector<blo>& blocks, const BlockData& data, bool fillFree,
                      std::span<const std::uint8_t> image) {
    std::string text;
    PutPatch([&text](std::string_view piece) { text += piece; }, ringDir, RIT, newRit, blocks, data, fillFree, image);
    return text;
}

std::int64_t WritePatch(const std::string& path, std::string_view ringDir, std::int32_t RIT,
                        std::span<const std::uint8_t> newRit, std::vector<blo>& blocks, const BlockData& data,
                        bool fillFree, std::span<const std::uint8_t> image, const CommandFiles* command) {
    WriteWholeFile(
        ToPath(path), [&](const PutBytes& put) { PutPatch(put, ringDir, RIT, newRit, blocks, data, fillFree, image); },
        OutputName::Made, command);
    auto dataLines = static_cast<std::int64_t>(LineCount(newRit.size()));
    for (blo& block : blocks) {
        const std::size_t lines = LineCount(Placed(block) + ErasedBehind(block, fillFree));
        dataLines += static_cast<std::int64_t>(lines);
        block.start += static_cast<std::int32_t>(lines * kBytesPerLine);
    }
    return dataLines;
}

}  // namespace tonvale
