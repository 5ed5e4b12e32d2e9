#include "patch/patch_reader.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/paths.h"
#include "patch/patch_syntax.h"

namespace tonvale {
namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

class VisitingSink : public patch_syntax::Sink {
public:
    explicit VisitingSink(const PatchLineVisitor& visit) : visit_(visit) {}
    void Line(const PatchLine& line) override { visit_(line); }
    void Warning(PatchWarning warning) override { warnings.push_back(std::move(warning)); }
    std::vector<PatchWarning> warnings;

private:
    const PatchLineVisitor& visit_;
};

void ParseFile(const std::filesystem::path& path, patch_syntax::Sink& sink) {
    InputFile file(path);
    std::int64_t total = 0;
    patch_syntax::ParseInPieces(sink, kPiece, [&](char* into, std::size_t room) {
        const std::size_t got = file.Read(reinterpret_cast<std::uint8_t*>(into), room);
        total += static_cast<std::int64_t>(got);
        if (total > kMaxPatchFileSize)
            throw IoError(ToText(path), "holds more than " + std::to_string(kMaxPatchFileSize) +
                                            " bytes, more than any file of its kind; it was not read");
        return got;
    });
}

}  // namespace

// Keeps every line with its bytes in one block; the lines' views are made once the block no longer grows.
class PatchCollector : public patch_syntax::Sink {
public:
    void Line(const PatchLine& line) override {
        PatchLine kept = line;
        oldAt_.push_back(patch_.bytes_.size());
        patch_.bytes_.insert(patch_.bytes_.end(), line.oldBytes.begin(), line.oldBytes.end());
        newAt_.push_back(patch_.bytes_.size());
        patch_.bytes_.insert(patch_.bytes_.end(), line.newBytes.begin(), line.newBytes.end());
        patch_.lines_.push_back(kept);
    }
    void Warning(PatchWarning warning) override { patch_.warnings_.push_back(std::move(warning)); }

    Patch Done() {
        const std::span<const std::uint8_t> bytes(patch_.bytes_);
        for (std::size_t i = 0; i < patch_.lines_.size(); ++i) {
            PatchLine& line = patch_.lines_[i];
            line.oldBytes = bytes.subspan(oldAt_[i], line.oldBytes.size());
            line.newBytes = bytes.subspan(newAt_[i], line.newBytes.size());
        }
        return std::move(patch_);
    }

private:
    Patch patch_;
    std::vector<std::size_t> oldAt_;
    std::vector<std::size_t> newAt_;
};

PatchError::PatchError(int lineNumber, const std::string& why)
    : UserError("line " + std::to_string(lineNumber) + ": " + why), line(lineNumber) {}

PatchError PatchError::In(const std::string& file) const {
    return {file + ": " + what(), line, file};
}

bool Patch::WritesNothing() const {
    return std::ranges::all_of(lines_, [](const PatchLine& line) { return line.newBytes.empty(); });
}

Patch ReadPatch(std::string_view text) {
    PatchCollector collector;
    patch_syntax::Parser parser(collector);
    parser.Feed(text, true);
    parser.Finish();
    return collector.Done();
}

Patch ReadPatchInPieces(std::string_view text, std::size_t piece) {
    PatchCollector collector;
    patch_syntax::ParseInPieces(collector, piece, [&](char* into, std::size_t room) {
        const std::size_t got = std::min(room, text.size());
        std::memcpy(into, text.data(), got);
        text.remove_prefix(got);
        return got;
    });
    return collector.Done();
}

Patch ReadPatchFile(const std::filesystem::path& path) {
    PatchCollector collector;
    ParseFile(path, collector);
    return collector.Done();
}

std::vector<PatchWarning> VisitPatch(std::string_view text, const PatchLineVisitor& visit) {
    VisitingSink sink(visit);
    patch_syntax::Parser parser(sink);
    parser.Feed(text, true);
    parser.Finish();
    return std::move(sink.warnings);
}

std::vector<PatchWarning> VisitPatchFile(const std::filesystem::path& path, const PatchLineVisitor& visit) {
    VisitingSink sink(visit);
    ParseFile(path, sink);
    return std::move(sink.warnings);
}

}  // namespace tonvale
