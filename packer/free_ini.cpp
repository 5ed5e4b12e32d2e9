#include "packer/free_ini.h"

#include <array>
#include <string_view>

#include "core/errors.h"
#include "core/meter.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_file.h"
#include "packer/merge_blocks.h"

namespace tonvale {
namespace {

// An analysis log of the largest image lists some thousand blocks; files beyond these limits are not free-blocks files.
constexpr std::int64_t kMaxFileSize = 16 << 20;
constexpr std::size_t kMaxLines = 200'000;
constexpr std::size_t kReadWidth = 60;  // the rest of a longer line is skipped
constexpr std::size_t kShortLine = 4;   // lines of at most this length are ignored
constexpr std::size_t kKeyZone = 6;     // keys and comment marks count only within these first characters

enum class Key { RIT, NUM, MUL, STR, INF };

struct KeyLine {
    std::string_view text;
    Key key;
    std::size_t width;  // characters of the value taken behind the key
};

// Tried in this order; the first key found in the key zone decides.
constexpr std::array<KeyLine, 5> kKeys = {{
    {"RIT:", Key::RIT, 6},
    {"NUM:", Key::NUM, 3},
    {"MUL:", Key::MUL, 6},
    {"STR:", Key::STR, 6},
    {"INF:", Key::INF, 6},
}};

// Up to count characters from index at; fewer, or none, where the line ends sooner.
std::string_view Chars(std::string_view line, std::size_t at, std::size_t count) {
    return at < line.size() ? line.substr(at, count) : std::string_view();
}

std::int32_t HexOr(std::string_view digits, std::int32_t fallback) {
    return TryHexToInt(digits).value_or(fallback);
}

// A value that does not convert takes the key's default, also over an earlier line's value.
void SetValue(FreeIni& values, Key key, std::string_view chars) {
    switch (key) {
        case Key::RIT:
            values.RIT = HexOr(chars, 0);
            break;
        case Key::NUM:
            values.NUM = TryTextToInt(chars).value_or(0);
            break;
        case Key::MUL:
            values.MUL = HexOr(chars, kDefaultPageSize);
            break;
        case Key::STR: {
            const auto base = TryHexToInt(chars);
            values.STR = base.value_or(0);
            values.hasSTR = base.has_value();
            break;
        }
        case Key::INF:
            values.INF = HexOr(chars, 0);
            break;
    }
}

// The key line's key and where it stands, or nullptr for a line that is no key line.
const KeyLine* FindKey(std::string_view zone, std::size_t& at) {
    for (const KeyLine& key : kKeys) {
        at = zone.find(key.text);
        if (at != std::string_view::npos) return &key;
    }
    return nullptr;
}

}  // namespace

FreeIniText ParseFreeIni(const std::vector<std::string>& lines) {
    FreeIniText text;
    for (const std::string& whole : lines) {
        const std::string_view line = std::string_view(whole).substr(0, kReadWidth);
        if (line.size() <= kShortLine) continue;
        const std::string_view zone = line.substr(0, kKeyZone);
        if (zone.find(';') != std::string_view::npos) continue;

        std::size_t at = 0;
        if (const KeyLine* found = FindKey(zone, at)) {
            SetValue(text.values, found->key, Chars(line, at + found->text.size(), found->width));
            continue;
        }
        // A block line: first address in characters 1 to 6, last address in 8 to 13.
        const std::int32_t first = HexOr(Chars(line, 0, 6), 0);
        const std::int32_t last = HexOr(Chars(line, 7, 6), 0);
        if (first != last) text.blocks.push_back(blo{.start = first, .stop = last, .next = first});
    }
    return text;
}

FreeIniRead ReadFreeIni(const std::string& workDir, Log& log, CommandFiles* command) {
    const std::string path = JoinPath(workDir, kFreeIniFileName);
    const auto lines = ReadTextLines(ToPath(path), kMaxFileSize, command);
    if (!lines) {
        log.Add("File with free blocks " + path +
                " not found! Plz rename right ini from distributive to \"free.ini\". Or analize your FF and "
                "save text as free.ini.");
        return {};
    }
    if (lines->size() > kMaxLines)
        throw IoError(path, "has " + std::to_string(lines->size()) + " lines, more than the " +
                                std::to_string(kMaxLines) + " a free-blocks file may have; it was not read");
    log.Add(path + " found:");

    FreeIniText text = ParseFreeIni(*lines);
    FreeIniRead read{.found = true, .values = text.values, .blocks = std::move(text.blocks), .packable = true};
    const FreeIni& values = read.values;
    if (values.RIT != 0) {
        log.Add("RIT adress found: " + Hex6(values.RIT));
    } else {
        log.Add("ERROR! Not found RIT adress in free.ini");
        read.packable = false;
    }
    if (values.NUM != 0)
        log.Add("Minimal num of rings: " + std::to_string(values.NUM));
    else
        log.Add("ERROR! Not found NUM (min num of rings) in free.ini");
    // Far pointers and the page split divide by the page size.
    if (values.MUL <= 0) {
        log.Add("ERROR! Wrong MUL (page size) in free.ini");
        read.packable = false;
    }
    if (read.blocks.empty()) {
        log.Add("ERROR! No blocks to pack rings fouded!");
        read.packable = false;
    }
    MergeBlocks(read.blocks, values.RIT, values.NUM, log);
    return read;
}

LoadedFreeIni LoadFreeIni(std::string& WorkDir, std::vector<blo>& BlockList, Log& log, CommandFiles* command) {
    if (WorkDir.empty()) WorkDir = CurrentDirText();
    FreeIniRead read = ReadFreeIni(WorkDir, log, command);
    if (!read.found) return {};
    BlockList = std::move(read.blocks);
    if (read.values.RIT == 0) WorkDir.clear();
    return {.found = true, .packable = read.packable, .values = read.values};
}

void StartUpBlocks(Session& session) {
    const LoadedFreeIni loaded = LoadFreeIni(session.WorkDir, session.BlockList, session.log, &session.files);
    if (!loaded.found) SetIdle(session);
    if (!loaded.packable) session.menu.compress = false;
    if (!session.menu.compress) return;
    session.meter.MeterSegs.clear();
    for (std::size_t i = 0; i < session.BlockList.size(); ++i) {
        const blo& block = session.BlockList[i];
        session.meter.MeterSegs.push_back(seg{.pos = block.start,
                                              .len = block.stop - block.start,
                                              .color = static_cast<std::uint8_t>(i % 2 == 0 ? 2 : 3),
                                              .label = std::to_string(i + 1).substr(0, 2)});
    }
    DrawMeter(session.meter);
}

}  // namespace tonvale
