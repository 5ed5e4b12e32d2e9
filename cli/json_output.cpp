#include "cli/json_output.h"

#include <nlohmann/json.hpp>

#include "check/check_patch.h"
#include "check/check_result.h"
#include "core/number_text.h"

namespace tonvale {
namespace {

// Keys stay in the order they are written, which is the order docs/json.md lists them in.
using Json = nlohmann::ordered_json;

constexpr int kSchema = 1;
constexpr int kRitColumn = 3;

std::string Text(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

// The keys every object starts with.
Json Head(std::string_view command, const CommandEnd& end) {
    Json json;
    json["schema"] = kSchema;
    json["command"] = command.empty() ? Json() : Json(command);
    if (end.outcome == Outcome::Stopped || end.outcome == Outcome::Cancelled)
        json["stopped"] = end.stopped.empty() ? "the command did nothing" : end.stopped;
    else
        json["stopped"] = nullptr;
    if (end.failure)
        json["error"] = {{"message", end.failure->message},
                         {"file", end.failure->file.empty() ? Json() : Json(end.failure->file)}};
    else
        json["error"] = nullptr;
    return json;
}

Json LogLines(const Log& log) {
    return log.Lines();
}

// The kind of a ring by its type code, as a script names it.
std::string_view KindName(std::uint8_t type) {
    switch (type) {
        case RingType::Srt:
            return "srt";
        case RingType::X01:
            return "x01";
        case RingType::WavBare:
        case RingType::Wav:
            return "wav";
        case RingType::Mid:
            return "mid";
        case RingType::Empty:
            return "empty";
        default:
            return "other";
    }
}

// The ring whose bytes a packed duplicate shares.
const ring* FirstCopy(const std::vector<ring>& rings, const ring& r) {
    return r.firstCopy && *r.firstCopy < rings.size() ? &rings[*r.firstCopy] : nullptr;
}

// The record a table row shows: after packing, row n shows the nth packed ring; after an analysis, the row names
// the record by its RIT entry, as "save this" finds it.
const ring* RecordOfRow(const Session& session, int row) {
    const std::vector<ring>& rings = session.RingList;
    if (session.ringListFromPatch) {
        const auto index = static_cast<std::size_t>(row - 1);
        return index < rings.size() ? &rings[index] : nullptr;
    }
    const std::optional<std::int32_t> entry = TryHexToInt(session.table.Cell(kRitColumn, row));
    if (!entry) return nullptr;
    for (const ring& r : rings)
        if (r.entry == *entry) return &r;
    return nullptr;
}

Json RecordJson(const ring& r, const Session& session) {
    Json json;
    json["number"] = r.num;
    json["id"] = r.id;
    json["kind"] = KindName(r.type);
    json["type"] = r.type;
    json["entry"] = r.entry;
    json["link"] = r.link;
    json["offset"] = r.offset;
    json["size"] = r.size;
    json["notes"] = r.type == RingType::Srt && r.size != 0 ? Json((r.size - 4) / 4) : Json();
    const ring* first = FirstCopy(session.RingList, r);
    json["first_copy"] = first ? Json(first->num) : Json();
    json["file"] = session.ringListFromPatch ? Json(r.name) : Json();
    return json;
}

// One entry per row that the table file holds, header aside: the row's cells, and the ring record it shows.
Json Rows(const Session& session) {
    Json rows = Json::array();
    for (int row = 1; row < session.table.RowCount(); ++row) {
        const Grid::Row& cells = session.table.RowAt(row);
        Json json;
        json["cells"] = cells;
        const ring* record = RecordOfRow(session, row);
        json["record"] = record != nullptr;
        if (record) json.update(RecordJson(*record, session));
        rows.push_back(std::move(json));
    }
    return rows;
}

Json Ranges(const std::vector<ByteStretch>& ranges) {
    Json json = Json::array();
    for (const ByteStretch& r : ranges)
        json.push_back({{"start", r.first}, {"end", r.last}, {"size", r.last - r.first + 1}});
    return json;
}

Json RitRuns(const std::vector<RitRun>& runs) {
    Json json = Json::array();
    for (const RitRun& run : runs) {
        const std::int64_t entries = std::int64_t{run.last} + 1;
        json.push_back({{"offset", run.offset}, {"end", run.offset + kEntrySize * entries}, {"entries", entries}});
    }
    return json;
}

// The keys of an analysis, the log aside.
void AddAnalysis(Json& json, const Session& session) {
    const AnalysisFindings& found = session.findings.analysis;
    const bool supported = !found.model.empty();
    json["image"] = {{"path", session.openDialogFileName},
                     {"size", found.imageSize >= 0 ? Json(found.imageSize) : Json()},
                     {"model", supported ? Json(found.model) : Json()},
                     {"base", supported ? Json(kAddressSpaceEnd - found.imageSize) : Json()}};
    json["rits"] = RitRuns(found.rits);
    json["rings"] = Rows(session);
    json["gaps"] = Ranges(found.gaps);
    json["ring_space"] = Ranges(found.ringSpace);
    json["free_blocks"] = found.freeBlocks ? Ranges(*found.freeBlocks) : Json();
}

Json Duplicates(const Session& session) {
    Json json = Json::array();
    if (!session.ringListFromPatch) return json;
    for (const ring& r : session.RingList)
        if (const ring* first = FirstCopy(session.RingList, r))
            json.push_back({{"number", r.num}, {"file", r.name}, {"first_copy", first->num}});
    return json;
}

}  // namespace

std::string AnalyzeJson(const Session& session, const CommandEnd& end) {
    Json json = Head("analyze", end);
    AddAnalysis(json, session);
    json["log"] = LogLines(session.log);
    return Text(json);
}

std::string ExtractJson(const Session& session, const std::string& dir, const CommandEnd& end) {
    Json json = Head("extract", end);
    AddAnalysis(json, session);
    json["to"] = dir;
    json["files"] = session.findings.extracted;
    json["log"] = LogLines(session.log);
    return Text(json);
}

std::string PackJson(const Session& session, const std::string& ringFile, const std::string& workDir,
                     const CommandEnd& end) {
    Json json = Head("pack", end);
    json["ring_file"] = ringFile;
    json["work_dir"] = workDir;
    json["rings"] = Rows(session);
    json["duplicates"] = Duplicates(session);
    const PackFindings& pack = session.findings.pack;
    json["patch"] = pack.patchPath.empty() ? Json()
                                           : Json{{"path", pack.patchPath},
                                                  {"data_lines", pack.dataLines},
                                                  {"old_bytes", pack.oldBytes},
                                                  {"image", pack.oldBytes ? Json(session.patchImage) : Json()}};
    json["log"] = LogLines(session.log);
    return Text(json);
}

std::string ApplyJson(const AppliedPatchReport& applied) {
    Json json = Head("apply", {});
    json["image"] = applied.image;
    json["patch"] = applied.patch;
    json["out"] = applied.out;
    json["undo"] = applied.undo;
    json["data_lines"] = applied.dataLines;
    json["bytes_written"] = applied.bytesWritten;
    json["bytes_changed"] = applied.bytesChanged;
    json["log"] = Json::array({applied.line});
    return Text(json);
}

std::string CheckJson(const CheckFiles& files, const CheckResult& result) {
    Json json = Head("check", {});  // a patch that is not safe is the check's result, not a stop
    json["image"] = files.image;
    json["patch"] = files.patch;
    json["work_dir"] = files.workDir;
    json["rings"] = files.rings.empty() ? Json() : Json(files.rings);
    json["with"] = files.others;
    json["safe"] = result.safe;
    json["summary"] = result.summary;
    json["warnings"] = result.warnings;
    Json points = Json::array();
    for (const CheckPoint& point : result.points) {
        Json faults = Json::array();
        for (const CheckFault& fault : point.faults) faults.push_back({{"text", fault.text}, {"lines", fault.lines}});
        points.push_back({{"headline", point.headline},
                          {"ok", point.Ok()},
                          {"reason", point.Ok() ? Json() : Json(point.reason)},
                          {"faults", std::move(faults)}});
    }
    json["points"] = std::move(points);
    json["reasons"] = result.reasons;
    json["log"] = CheckText(result);
    return Text(json);
}

// A command's printed text as log lines.
Json TextLines(const std::string& text) {
    Json lines = Json::array();
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    return lines;
}

std::string OldBytesJson(const std::string& image, const std::string& patch, const std::string& out,
                         const std::string& text) {
    Json json = Head("add-old-bytes", {});
    json["image"] = image;
    json["patch"] = patch;
    json["out"] = out;
    json["log"] = TextLines(text);
    return Text(json);
}

std::string RenderJson(const RenderedRing& rendered, const std::string& text) {
    Json json = Head("render", {});
    json["ring"] = rendered.ring;
    json["out"] = rendered.out;
    json["seconds"] = rendered.seconds;
    json["channels"] = rendered.channels;
    json["rate"] = rendered.rate;
    json["cut"] = rendered.cut;
    json["log"] = TextLines(text);
    return Text(json);
}

std::string FitJson(const FittedRing& fitted, const std::string& text) {
    Json json = Head("fit", {});
    json["input"] = fitted.input;
    json["out"] = fitted.out;
    json["kind"] = fitted.kind;
    json["bytes"] = fitted.bytes;
    json["seconds"] = fitted.seconds;
    json["cut"] = fitted.cut;
    json["encoding"] = fitted.encoding.empty() ? Json() : Json(fitted.encoding);
    json["rate"] = fitted.rate != 0 ? Json(fitted.rate) : Json();
    json["log"] = TextLines(text);
    return Text(json);
}

std::string FailureJson(std::string_view command, const Failure& failure) {
    Json json = Head(command, {.outcome = Outcome::Failed, .stopped = {}, .failure = failure});
    json["log"] = Json::array();
    return Text(json);
}

}  // namespace tonvale
