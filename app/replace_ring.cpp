#include "app/replace_ring.h"

#include <filesystem>
#include <iomanip>
#include <sstream>
#include <system_error>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/ring_kinds.h"
#include "extract/ring_file_name.h"
#include "sound/image_wavs.h"
#include "sound/midi_file.h"
#include "sound/midi_fit.h"
#include "sound/ring_sound.h"
#include "sound/sound_file.h"
#include "sound/wav_fit.h"

namespace tonvale {
namespace {

constexpr std::int64_t kMaxInput = std::int64_t{1} << 30;

std::string Seconds(double seconds) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << seconds << " s";
    return text.str();
}

struct FittedRing {
    std::vector<std::uint8_t> bytes;
    std::string what;  // "3.98 s of IMA ADPCM at 8000 Hz"
};

FittedRing FitWavRing(const Session& session, const std::vector<std::uint8_t>& input, const std::string& inputPath) {
    const Pcm sound =
        LooksLikeMidi(input) ? RingSound(input, SoundKind::Midi, inputPath, {}) : DecodeSound(input, inputPath);
    WavRingForm form;
    if (session.image)
        if (const auto like = CommonWavFormat(*session.image, session.RingList)) {
            form.encoding = like->encoding;
            form.rate = like->rate;
        }
    const FittedWav fitted = FitWav(sound, form, kMaxRingSize);
    return {fitted.bytes, Seconds(fitted.seconds) + " of " + std::string(NameOf(form.encoding).description) + " at " +
                              std::to_string(form.rate) + " Hz"};
}

FittedRing FitMidRing(const std::vector<std::uint8_t>& input, const std::string& inputPath) {
    if (!LooksLikeMidi(input)) throw IoError(inputPath, "a mid ring takes a MIDI file, and this is none");
    const FittedMidi fitted = FitMidi(input, inputPath, kMaxRingSize, std::nullopt);
    return {fitted.bytes, Seconds(fitted.facts.seconds) + " of MIDI" +
                              (fitted.cutAt ? ", cut at " + Seconds(*fitted.cutAt) : std::string())};
}

// Whether a name in the folder is a ring file of the set with the number: mask + "_NN_II.ext".
bool SameNumber(const std::string& name, const std::string& mask, std::uint8_t number) {
    if (name.size() != mask.size() + 10 || !SameFileName(name.substr(0, mask.size()), mask)) return false;
    const std::string tail = name.substr(mask.size());
    const auto digits = TryHexToInt(tail.substr(1, 2));
    return tail[0] == '_' && tail[3] == '_' && tail[6] == '.' && digits && *digits == number;
}

// A name in the aside folder that no file has yet.
std::filesystem::path AsidePlace(const std::filesystem::path& aside, const std::string& name) {
    std::filesystem::path place = aside / ToPath(name);
    for (int n = 1; std::filesystem::exists(place); ++n) place = aside / ToPath(name + "." + std::to_string(n));
    return place;
}

std::vector<std::string> MoveAside(const std::string& folder, const std::string& mask, std::uint8_t number) {
    std::vector<std::string> names;
    ForEachEntry(folder, [&](const std::string& name, bool isFolder) {
        if (!isFolder && SameNumber(name, mask, number)) names.push_back(name);
    });
    if (names.empty()) return names;
    const std::filesystem::path aside = ToPath(JoinPath(folder, kAsideFolder));
    std::error_code error;
    std::filesystem::create_directories(aside, error);
    if (error) throw IoError(ToText(aside), error.message());
    for (const std::string& name : names) {
        std::filesystem::rename(ToPath(JoinPath(folder, name)), AsidePlace(aside, name), error);
        if (error) throw IoError(JoinPath(folder, name), "cannot be moved aside: " + error.message());
    }
    return names;
}

}  // namespace

ReplacedRing ReplaceRing(const Session& session, const ring& r, const std::string& inputPath,
                         const std::string& folder) {
    const auto kind = SoundKindOf(r.type);
    if (!kind) throw IoError(RingFileName(folder, "", r), NotPlayableReason(r.type));
    CommandFiles files;  // the sound read is never the ring file written
    const CommandScope replacing(files);
    const std::vector<std::uint8_t> input = InputFile(ToPath(inputPath), &files).ReadAll(kMaxInput);
    const FittedRing fitted =
        *kind == SoundKind::Wav ? FitWavRing(session, input, inputPath) : FitMidRing(input, inputPath);
    const std::string mask = session.options.AddMask ? MaskOf(session.openDialogFileName) : "";
    ReplacedRing replaced;
    replaced.written = RingFileName(folder, mask, r);
    replaced.movedAside = MoveAside(folder, mask, r.num);
    WriteWholeFile(ToPath(replaced.written), std::span<const std::uint8_t>(fitted.bytes), OutputName::Made, &files);
    replaced.summary =
        "Wrote " + replaced.written + ": " + std::to_string(fitted.bytes.size()) + " bytes, " + fitted.what + ".";
    if (!replaced.movedAside.empty()) {
        replaced.summary += " Moved into " + JoinPath(folder, kAsideFolder) + ":";
        for (const std::string& name : replaced.movedAside) replaced.summary += " " + name;
    }
    return replaced;
}

}  // namespace tonvale
