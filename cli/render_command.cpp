#include <iomanip>
#include <sstream>

#include "cli/cli_paths.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/outputs.h"
#include "cli/sound_input.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/paths.h"
#include "core/records.h"
#include "sound/midi_file.h"
#include "sound/ring_sound.h"
#include "sound/sound_file.h"

namespace tonvale {

int RunRender(const RenderArgs& args, const Console& console) {
    const std::string ringPath = DialogPath(args.ring);
    const std::string outPath = OutputPath(args.out);
    RenderSettings settings;
    settings.rate = args.rate;
    if (!args.soundfont.empty()) settings.soundfont = ToPath(DialogPath(args.soundfont));
    RefuseOutputsOverInputs({outPath}, {ringPath, ToText(settings.soundfont)});

    const std::string extension = LowerExtension(ringPath);
    if (extension == ".srt" || extension == ".x01")
        throw IoError(ringPath, NotPlayableReason(extension == ".srt" ? RingType::Srt : RingType::X01));
    CommandFiles files;
    const CommandScope inputs(files);
    const std::vector<std::uint8_t> bytes = ReadSoundInput(ringPath, files);
    const bool midi = extension == ".mid" || (extension != ".wav" && LooksLikeMidi(bytes));
    const Pcm pcm = RingSound(bytes, midi ? SoundKind::Midi : SoundKind::Wav, ringPath, settings);
    const std::vector<std::uint8_t> wav = EncodeWav(pcm, WavEncoding::Pcm16);
    WriteWholeFile(ToPath(outPath), wav, OutputName::Given, &files);
    std::ostringstream text;
    text << "Rendered " << ringPath << " into " << outPath << ": " << std::fixed << std::setprecision(2)
         << pcm.Seconds() << " s, " << pcm.channels << (pcm.channels == 1 ? " channel" : " channels") << " at "
         << pcm.rate << " Hz, 16-bit PCM\n";
    const bool cut = midi && pcm.Seconds() >= kMaxRenderSeconds;
    if (cut) text << "The song plays longer; its first " << kMaxRenderSeconds << " s were rendered\n";
    if (console.json)
        console.out << RenderJson({.ring = ringPath,
                                   .out = outPath,
                                   .seconds = pcm.Seconds(),
                                   .channels = pcm.channels,
                                   .rate = pcm.rate,
                                   .cut = cut},
                                  text.str());
    else
        console.out << text.str();
    return 0;
}

}  // namespace tonvale
