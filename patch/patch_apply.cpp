#include "patch/patch_apply.h"

#include <algorithm>
#include <cstring>

#include "core/image.h"
#include "core/number_text.h"

namespace tonvale {
namespace {

std::string AddressText(std::int64_t address) {
    if (address < 0) return "-" + AddressText(-address);
    if (address > 0xFFFFFFFF) return HexN(address >> 32, 1) + HexN(address & 0xFFFFFFFF, 8);
    return Hex6(address);
}

// Which bytes of the image lines have written, a bit each.
class WrittenBits {
public:
    explicit WrittenBits(std::size_t bytes) : words_((bytes + 63) / 64) {}

    [[nodiscard]] bool Test(std::size_t at) const { return (words_[at / 64] >> (at % 64) & 1) != 0; }
    void Set(std::size_t at) { words_[at / 64] |= std::uint64_t{1} << (at % 64); }

    // Whether any byte of [first, first + count) is written.
    [[nodiscard]] bool Any(std::size_t first, std::size_t count) const {
        return Over(first, count, [this](std::size_t word, std::uint64_t mask) { return (words_[word] & mask) != 0; });
    }
    void SetAll(std::size_t first, std::size_t count) {
        Over(first, count, [this](std::size_t word, std::uint64_t mask) {
            words_[word] |= mask;
            return false;
        });
    }

private:
    // Calls step(word, mask) for each word that [first, first + count) touches until it returns true.
    template <class Step>
    bool Over(std::size_t first, std::size_t count, Step step) const {
        std::size_t at = first;
        const std::size_t end = first + count;
        while (at < end) {
            const std::size_t bit = at % 64;
            const std::size_t bits = std::min<std::size_t>(64 - bit, end - at);
            const std::uint64_t mask = (bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1) << bit;
            if (step(at / 64, mask)) return true;
            at += bits;
        }
        return false;
    }

    std::vector<std::uint64_t> words_;
};

// The bytes [first, end) of the image that the lines can write: what the owner of every byte covers.
struct Reach {
    std::size_t first = 0;
    std::size_t end = 0;
};

// Writes lines into a copy of the image one after the other, keeping the faults. Every line writes inside reach.
class ImageWriter {
public:
    ImageWriter(std::span<const std::uint8_t> image, Reach reach)
        : image_(image), reach_(reach), written_(image.size()) {
        ReserveLikeAnImage(result_.bytes, image.size());
        result_.bytes.assign(image.begin(), image.end());
    }

    // Writes values at address, where the image must hold expected first (nothing when it is empty).
    void Write(int line, std::int64_t address, std::span<const std::uint8_t> expected,
               std::span<const std::uint8_t> values) {
        const auto size = static_cast<std::int64_t>(image_.size());
        const auto extent = static_cast<std::int64_t>(std::max(expected.size(), values.size()));
        if (extent > 0 && (address < 0 || address > size || extent > size - address)) {
            Fault(line, LineFault::Kind::Outside,
                  "bytes " + AddressText(address) + " to " + AddressText(address + extent - 1) +
                      " lie outside the image (" + std::to_string(size) + " bytes)");
            return;
        }
        const auto at = static_cast<std::size_t>(address);
        if (!expected.empty()) CompareOld(line, at, expected);
        if (!values.empty()) Put(line, at, values);
        ++result_.dataLines;
    }

    [[nodiscard]] const std::vector<LineFault>& Faults() const { return result_.faults; }
    PatchedImage Done() && { return std::move(result_); }

private:
    void Fault(int line, LineFault::Kind kind, std::string why) {
        result_.faults.push_back({line, kind, std::move(why)});
    }

    void CompareOld(int line, std::size_t at, std::span<const std::uint8_t> expected) {
        if (std::memcmp(image_.data() + at, expected.data(), expected.size()) == 0) return;
        std::size_t first = expected.size();
        std::int64_t differing = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (image_[at + i] == expected[i]) continue;
            if (differing++ == 0) first = i;
        }
        std::string why = "the image holds " + Hex2(image_[at + first]) + " at " +
                          Hex6(static_cast<std::int64_t>(at + first)) + ", the line expects " + Hex2(expected[first]);
        if (differing > 1) why += " (" + std::to_string(differing) + " bytes of the line differ)";
        Fault(line, LineFault::Kind::OldBytes, std::move(why));
    }

    [[nodiscard]] std::int64_t Differing(std::size_t at, std::span<const std::uint8_t> values) const {
        std::int64_t count = 0;
        for (std::size_t i = 0; i < values.size(); ++i) count += image_[at + i] != values[i] ? 1 : 0;
        return count;
    }

    // Bytes that no line wrote yet are copied at once, else byte by byte.
    void Put(int line, std::size_t at, std::span<const std::uint8_t> values) {
        if (written_.Any(at, values.size())) {
            WriteOverlapping(line, at, values);
            return;
        }
        std::memcpy(result_.bytes.data() + at, values.data(), values.size());
        written_.SetAll(at, values.size());
        result_.bytesWritten += std::ssize(values);
        result_.bytesChanged += Differing(at, values);
        Own(line, at, values.size());
    }

    // A line over bytes that earlier lines wrote: those keep their value, and another value is a contradiction.
    void WriteOverlapping(int line, std::size_t at, std::span<const std::uint8_t> values) {
        std::size_t conflict = values.size();
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::size_t index = at + i;
            if (!written_.Test(index)) {
                written_.Set(index);
                result_.bytes[index] = values[i];
                ++result_.bytesWritten;
                if (values[i] != image_[index]) ++result_.bytesChanged;
                if (!owner_.empty()) owner_[index - reach_.first] = line;
            } else if (result_.bytes[index] != values[i] && conflict == values.size()) {
                conflict = i;
            }
        }
        if (owner_.empty()) runs_.push_back({at, values.size(), line});
        if (conflict == values.size()) return;
        const std::size_t index = at + conflict;
        Fault(line, LineFault::Kind::Contradiction,
              "writes " + Hex2(values[conflict]) + " at " + Hex6(static_cast<std::int64_t>(index)) + ", where line " +
                  std::to_string(OwnerOf(index)) + " wrote " + Hex2(result_.bytes[index]));
    }

    // Remembers which line wrote [at, at + count): as a run until the first contradiction asks, then in the owner
    // of every byte.
    void Own(int line, std::size_t at, std::size_t count) {
        if (count == 0) return;
        if (owner_.empty())
            runs_.push_back({at, count, line});
        else
            std::fill_n(owner_.begin() + static_cast<std::ptrdiff_t>(at - reach_.first), count, line);
    }

    // The first contradictions are answered from the runs, the earliest covering run being the first writer: a
    // refusal asks once. A patch that keeps asking, as the check's listing does, gets the owner of every byte.
    int OwnerOf(std::size_t index) {
        if (owner_.empty() && ++runScans_ <= kRunScans) {
            for (const Run& run : runs_)
                if (index - run.first < run.count) return run.line;
            return 0;
        }
        if (owner_.empty()) {
            const std::size_t reached = reach_.end - reach_.first;
            ReserveLikeAnImage(owner_, reached);  // four bytes for every byte the lines can write
            owner_.assign(reached, 0);
            for (const Run& run : runs_)
                for (std::size_t i = run.first - reach_.first; i < run.first - reach_.first + run.count; ++i)
                    if (owner_[i] == 0) owner_[i] = run.line;
            runs_ = {};
        }
        return owner_[index - reach_.first];
    }

    struct Run {
        std::size_t first;
        std::size_t count;
        int line;
    };

    std::span<const std::uint8_t> image_;
    const Reach reach_;
    PatchedImage result_;
    WrittenBits written_;
    std::vector<Run> runs_;
    std::vector<int> owner_;  // the line that first wrote each byte; empty until contradictions keep asking
    static constexpr int kRunScans = 8;
    int runScans_ = 0;
};

void ApplyLine(ImageWriter& writer, const PatchLine& line) {
    writer.Write(line.line, line.address, line.oldBytes, line.newBytes);
}

void UndoLine(ImageWriter& writer, const PatchLine& line) {
    if (line.newBytes.empty()) return;  // wrote nothing, so there is nothing to take back
    if (line.oldBytes.empty()) throw PatchError(line.line, "carries no old bytes, so it cannot be undone");
    if (!line.undoable) throw PatchError(line.line, "lies under \"#pragma disable undo\", so it is not undone");
    writer.Write(line.line, line.address, line.newBytes, line.oldBytes.first(line.newBytes.size()));
}

// Applies each line as the reader hands it on and stops at the first fault.
template <class Read>
PatchedImage Run(std::span<const std::uint8_t> image, void (*step)(ImageWriter&, const PatchLine&), Read read) {
    ImageWriter writer(image, {0, image.size()});  // lines not read yet may write anywhere
    std::vector<PatchWarning> warnings = read([&](const PatchLine& line) {
        step(writer, line);
        if (!writer.Faults().empty()) throw PatchError(writer.Faults().front().line, writer.Faults().front().why);
    });
    PatchedImage result = std::move(writer).Done();
    result.warnings = std::move(warnings);
    return result;
}

}  // namespace

PatchedImage ApplyPatchLines(std::span<const std::uint8_t> image, std::span<const PatchLine> lines) {
    // A listing of many contradictions keeps the owner of every byte, four bytes each: only of those the lines
    // write, which lie in the free blocks of a patch from the packer.
    Reach reach{image.size(), 0};
    for (const PatchLine& line : lines) {
        if (line.newBytes.empty() || line.address < 0 || line.address > std::ssize(image) - std::ssize(line.newBytes))
            continue;  // writes nothing, or nothing inside the image
        reach.first = std::min(reach.first, static_cast<std::size_t>(line.address));
        reach.end = std::max(reach.end, static_cast<std::size_t>(line.address) + line.newBytes.size());
    }
    ImageWriter writer(image, reach);
    for (const PatchLine& line : lines) ApplyLine(writer, line);
    return std::move(writer).Done();
}

PatchedImage ApplyPatch(std::span<const std::uint8_t> image, std::string_view patch) {
    return Run(image, ApplyLine, [&](const PatchLineVisitor& visit) { return VisitPatch(patch, visit); });
}

PatchedImage ApplyPatchFile(std::span<const std::uint8_t> image, const std::filesystem::path& patch) {
    return Run(image, ApplyLine, [&](const PatchLineVisitor& visit) { return VisitPatchFile(patch, visit); });
}

PatchedImage UndoPatch(std::span<const std::uint8_t> image, std::string_view patch) {
    return Run(image, UndoLine, [&](const PatchLineVisitor& visit) { return VisitPatch(patch, visit); });
}

PatchedImage UndoPatchFile(std::span<const std::uint8_t> image, const std::filesystem::path& patch) {
    return Run(image, UndoLine, [&](const PatchLineVisitor& visit) { return VisitPatchFile(patch, visit); });
}

}  // namespace tonvale
