#include <iomanip>
#include <sstream>

#include "analysis/analyze.h"
#include "cli/cli_paths.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/outputs.h"
#include "cli/sound_input.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/paths.h"
#include "core/records.h"
#include "sound/image_wavs.h"
#include "sound/midi_file.h"
#include "sound/midi_fit.h"
#include "sound/sound_file.h"
#include "sound/wav_fit.h"

namespace tonvale {
namespace {

std::string Seconds(double seconds) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << seconds << " s";
    return text.str();
}

std::string Channels(int count) {
    return std::to_string(count) + (count == 1 ? " channel" : " channels");
}

// The encoding and rate of most of the image's wav rings, as its analysis finds them.
WavFormat FormatLike(const std::string& imagePath, const Console& console) {
    Session session = NewSession();
    CliUi ui(session, console.err, console.drawProgress);
    ui.file = imagePath;
    const Outcome outcome = RunCommand(session, ui, Analyze);
    ui.EndProgress();
    if (outcome != Outcome::Done || !session.image)
        throw IoError(imagePath, "its rings could not be read, so it shows no encoding to fit to");
    const auto format = CommonWavFormat(*session.image, session.RingList);
    if (!format) throw IoError(imagePath, "none of its wav rings holds a WAV file whose encoding can be read");
    return *format;
}

void WriteRing(const std::string& outPath, const std::vector<std::uint8_t>& bytes, const CommandFiles& files) {
    WriteWholeFile(ToPath(outPath), bytes, OutputName::Given, &files);
}

// Each writes the ring and says what it did on out.
FittedRing FitSong(const FitArgs& args, const std::string& inputPath, const std::string& outPath,
                   const std::vector<std::uint8_t>& bytes, const CommandFiles& files, std::ostream& out) {
    if (!args.encoding.empty() || args.rate != 0 || !args.like.empty())
        throw IoError(inputPath, "a MIDI file becomes a MIDI ring, which has no encoding or rate to choose");
    const FittedMidi fitted = FitMidi(bytes, inputPath, kMaxRingSize, args.seconds);
    out << "Shrunk losslessly from " << bytes.size() << " to " << fitted.shrunkSize
        << " bytes (one track, running status, no text events, one tempo map)\n";
    if (fitted.cutAt)
        out << "Cut at " << Seconds(*fitted.cutAt) << ", before a note, to fit in " << kMaxRingSize << " bytes"
            << (args.seconds ? " and " + Seconds(*args.seconds) : std::string()) << "; "
            << Seconds(fitted.facts.seconds) << " fit\n";
    else
        out << "The whole song fits in " << kMaxRingSize << " bytes: " << Seconds(fitted.facts.seconds) << "\n";
    out << "Length " << Seconds(fitted.facts.seconds) << ", " << Channels(fitted.facts.channels) << ", at most "
        << fitted.facts.mostNotes << " notes at once\n";
    WriteRing(outPath, fitted.bytes, files);
    out << "Wrote " << outPath << ": " << fitted.bytes.size() << " bytes, a format-0 MIDI file\n";
    return {.input = inputPath,
            .out = outPath,
            .kind = "mid",
            .bytes = std::ssize(fitted.bytes),
            .seconds = fitted.facts.seconds,
            .cut = fitted.cutAt.has_value(),
            .encoding = {},
            .rate = 0};
}

FittedRing FitSound(const FitArgs& args, const std::string& inputPath, const std::string& outPath,
                    const std::vector<std::uint8_t>& bytes, const CommandFiles& files, const Console& console,
                    std::ostream& out) {
    const Pcm sound = DecodeSound(bytes, inputPath);
    WavRingForm form;
    if (!args.like.empty()) {
        const WavFormat like = FormatLike(DialogPath(args.like), console);
        form.encoding = like.encoding;
        form.rate = like.rate;
        out << "The wav rings of " << DialogPath(args.like) << " are mostly " << NameOf(like.encoding).description
            << " at " << like.rate << " Hz\n";
    }
    if (!args.encoding.empty()) form.encoding = *EncodingNamed(args.encoding);
    if (args.rate != 0) form.rate = args.rate;
    form.seconds = args.seconds;

    out << "Read " << inputPath << ": " << Seconds(sound.Seconds()) << ", " << Channels(sound.channels) << " at "
        << sound.rate << " Hz\n";
    const std::int64_t frames = FramesThatFit(form.encoding, form.rate, kMaxRingSize);
    out << "In " << kMaxRingSize << " bytes of " << NameOf(form.encoding).description << " at " << form.rate
        << " Hz, mono, " << Seconds(static_cast<double>(frames) / form.rate) << " fit\n";
    const FittedWav fitted = FitWav(sound, form, kMaxRingSize);
    if (fitted.cut) out << "Cut at " << Seconds(fitted.seconds) << " with a " << Seconds(kFadeSeconds) << " fade\n";
    WriteRing(outPath, fitted.bytes, files);
    out << "Wrote " << outPath << ": " << fitted.bytes.size() << " bytes, " << Seconds(fitted.seconds) << ", "
        << NameOf(form.encoding).description << " at " << form.rate << " Hz, mono\n";
    return {.input = inputPath,
            .out = outPath,
            .kind = "wav",
            .bytes = std::ssize(fitted.bytes),
            .seconds = fitted.seconds,
            .cut = fitted.cut,
            .encoding = std::string(NameOf(form.encoding).name),
            .rate = form.rate};
}

}  // namespace

int RunFit(const FitArgs& args, const Console& console) {
    const std::string inputPath = DialogPath(args.input);
    const std::string outPath = OutputPath(args.out);
    std::vector<std::string> inputs = {inputPath};
    if (!args.like.empty()) inputs.push_back(DialogPath(args.like));
    RefuseOutputsOverInputs({outPath}, inputs);

    CommandFiles files;
    const CommandScope reading(files);
    const std::vector<std::uint8_t> bytes = ReadSoundInput(inputPath, files);
    const bool song = LooksLikeMidi(bytes);
    // The packer takes a ring file's kind from its extension.
    const std::string extension = LowerExtension(outPath);
    if ((song && extension == ".wav") || (!song && extension == ".mid"))
        throw IoError(outPath, std::string("a ring made from a ") +
                                   (song ? "MIDI file is a MIDI file" : "sound is a WAV file") +
                                   ", which this name's extension does not say");
    std::ostringstream text;
    const FittedRing fitted = song ? FitSong(args, inputPath, outPath, bytes, files, text)
                                   : FitSound(args, inputPath, outPath, bytes, files, console, text);
    console.out << (console.json ? FitJson(fitted, text.str()) : text.str());
    return 0;
}

}  // namespace tonvale
