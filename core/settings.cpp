#include "core/settings.h"

#include <cstdint>
#include <string_view>

#include "core/paths.h"
#include "core/text_file.h"

namespace tonvale {
namespace {

constexpr std::string_view kFileName = "Tonvale.ini";
constexpr std::int64_t kMaxFileSize = 1 << 20;  // a dozen short lines are written

// A key and the option it stores. The value is read at the fixed position right after the key, counted from
// the start of the line, wherever in the line the key was found.
struct CheckKey {
    std::string_view key;
    bool Options::*option;
};
struct TextKey {
    std::string_view key;
    std::string Options::*option;
};

constexpr CheckKey kLogDup{"LogDup:", &Options::LogDup};
constexpr CheckKey kAskExit{"AskExit:", &Options::AskExit};
constexpr CheckKey kAddMask{"AddMask:", &Options::AddMask};
constexpr CheckKey kFillFree{"FillFree:", &Options::FillFree};
constexpr TextKey kRitMin{"RITmin:", &Options::MinNumRing};
constexpr CheckKey kChkGaps{"ChkGAPS:", &Options::CheckZeros};
constexpr CheckKey kSrchFree{"SrchFree:", &Options::SearchFree};
constexpr TextKey kFreeLen{"FreeLen:", &Options::FreeLen};
constexpr CheckKey kLogGaps{"LogGAPS:", &Options::LogGAPS};
constexpr CheckKey kLogFirstRit{"LogFirstRIT:", &Options::CheckFistRIT};
constexpr CheckKey kFilter{"Filter:", &Options::FilterTab};
constexpr std::string_view kAnalizePath = "AnalizePath:";

void Apply(const CheckKey& key, const std::string& line, Options& options) {
    if (line.find(key.key) == std::string::npos) return;
    // Just the one character after the key counts: LogDup:1 has its 1 at index 7 and sets the
    // option, while LogDup:0, a blank before the 1, or a bare LogDup: clears it.
    options.*key.option = line.size() > key.key.size() && line[key.key.size()] == '1';
}

void Apply(const TextKey& key, const std::string& line, Options& options) {
    if (line.find(key.key) == std::string::npos) return;
    // Cannot throw, since a line that contains the key is at least as long as the key.
    // FreeLen:2048 gives 2048, and a bare FreeLen: gives an empty text.
    options.*key.option = line.substr(key.key.size());
}

std::string CheckLine(const CheckKey& key, const Options& options) {
    return std::string(key.key) + (options.*key.option ? "1" : "0");
}

std::string TextLine(const TextKey& key, const Options& options) {
    return std::string(key.key) + options.*key.option;
}

std::string SettingsPathOf(const Session& session) {
    if (!session.SettingsPath.empty()) return session.SettingsPath;
    // Reached when no path was pinned in the session; the path is worked out for this call and not
    // stored, as the session is const.
    return JoinPath(session.WorkDir.empty() ? CurrentDirText() : session.WorkDir, kFileName);
}

}  // namespace

void LoadSettings(Session& session) {
    if (session.WorkDir.empty()) session.WorkDir = CurrentDirText();
    session.SettingsPath = JoinPath(session.WorkDir, kFileName);

    const auto lines = ReadTextLines(ToPath(session.SettingsPath), kMaxFileSize, &session.files);
    if (!lines) return;
    Options& options = session.options;
    for (const std::string& line : *lines) {
        Apply(kLogDup, line, options);
        Apply(kAskExit, line, options);
        Apply(kAddMask, line, options);
        Apply(kFillFree, line, options);
        Apply(kRitMin, line, options);
        Apply(kChkGaps, line, options);
        Apply(kSrchFree, line, options);
        Apply(kFreeLen, line, options);
        Apply(kLogGaps, line, options);
        Apply(kLogFirstRit, line, options);
        Apply(kFilter, line, options);
        if (line.find(kAnalizePath) != std::string::npos) session.openDialogFileName = line.substr(kAnalizePath.size());
    }
}

void SaveSettings(const Session& session) {
    const Options& options = session.options;
    WriteTextFile(ToPath(SettingsPathOf(session)),
                  {CheckLine(kLogDup, options), CheckLine(kAskExit, options), CheckLine(kAddMask, options),
                   CheckLine(kFillFree, options), TextLine(kRitMin, options), CheckLine(kChkGaps, options),
                   CheckLine(kSrchFree, options), TextLine(kFreeLen, options), CheckLine(kLogGaps, options),
                   CheckLine(kLogFirstRit, options), CheckLine(kFilter, options),
                   std::string(kAnalizePath) + session.openDialogFileName},
                  OutputName::Made, &session.files);
}

}  // namespace tonvale
