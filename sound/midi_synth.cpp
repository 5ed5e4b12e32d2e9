/*
 * Renders a MIDI file to stereo float samples with a FluidSynth library opened at run time. The
 * soundfont is read whole into memory and reaches FluidSynth through callbacks, which find it by a
 * thread-local pointer set just for the load call. Settings come before the synthesizer and the
 * soundfont before the player, since each step uses what the earlier ones made. Blocks are then
 * pulled from the synthesizer, which also moves the player on, first until the song ends and then
 * while its notes die away.
 */
#include "sound/midi_synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/paths.h"
#include "sound/midi_file.h"
#include "sound/shared_library.h"

namespace tonvale {
namespace {

struct FluidSynth {
    // Declared first: members are initialized in the order they stand, so the library is there
    // before the functions below.
    SharedLibrary library{"libfluidsynth.so.3"};
    TONVALE_LIBRARY_FUNCTION(new_fluid_settings);
    TONVALE_LIBRARY_FUNCTION(delete_fluid_settings);
    TONVALE_LIBRARY_FUNCTION(new_fluid_synth);
    TONVALE_LIBRARY_FUNCTION(delete_fluid_synth);
    TONVALE_LIBRARY_FUNCTION(new_fluid_player);
    TONVALE_LIBRARY_FUNCTION(delete_fluid_player);
    TONVALE_LIBRARY_FUNCTION(fluid_settings_setnum);
    TONVALE_LIBRARY_FUNCTION(fluid_settings_setint);
    TONVALE_LIBRARY_FUNCTION(fluid_settings_setstr);
    TONVALE_LIBRARY_FUNCTION(new_fluid_defsfloader);
    TONVALE_LIBRARY_FUNCTION(fluid_sfloader_set_callbacks);
    TONVALE_LIBRARY_FUNCTION(fluid_synth_add_sfloader);
    TONVALE_LIBRARY_FUNCTION(fluid_synth_sfload);
    TONVALE_LIBRARY_FUNCTION(fluid_player_add_mem);
    TONVALE_LIBRARY_FUNCTION(fluid_player_play);
    TONVALE_LIBRARY_FUNCTION(fluid_player_get_status);
    TONVALE_LIBRARY_FUNCTION(fluid_synth_write_float);
    TONVALE_LIBRARY_FUNCTION(fluid_set_log_function);
};

const FluidSynth& Api() {
    // Built at the first call, not at program start; if that throws, the next call tries again.
    static const FluidSynth api;
    return api;
}

constexpr std::int64_t kMaxSoundfontSize = std::int64_t{1} << 30;
constexpr int kBlockFrames = 1024;
constexpr double kMaxReleaseSeconds = 3.0;
// On a scale where 1.0 is full, 1e-4 is 80 dB down.
constexpr float kSilence = 1e-4F;

// The soundfont's bytes, handed to FluidSynth's loader from memory: the loader's callbacks get no context of
// their own, and a render runs on one thread at a time.
thread_local const std::vector<std::uint8_t>* loadingSoundfont = nullptr;

// Borrows the soundfont's bytes and keeps position between 0 and their size, which the read and
// seek callbacks rely on.
struct SoundfontReader {
    const std::vector<std::uint8_t>* bytes;
    fluid_long_long_t position = 0;
};

void* OpenSoundfont(const char*) {
    // The file name is ignored; a null handle tells FluidSynth that the open failed.
    return loadingSoundfont ? new SoundfontReader{loadingSoundfont} : nullptr;
}
int ReadSoundfont(void* buffer, fluid_long_long_t count, void* handle) {
    auto& reader = *static_cast<SoundfontReader*>(handle);
    const auto size = static_cast<fluid_long_long_t>(reader.bytes->size());
    // Comparing with what is left avoids a sum that could overflow. A read past the end fails
    // whole and leaves the position where it was.
    if (count < 0 || count > size - reader.position) return FLUID_FAILED;
    std::memcpy(buffer, reader.bytes->data() + reader.position, static_cast<std::size_t>(count));
    reader.position += count;
    return FLUID_OK;
}
int SeekSoundfont(void* handle, fluid_long_long_t offset, int origin) {
    auto& reader = *static_cast<SoundfontReader*>(handle);
    const auto size = static_cast<fluid_long_long_t>(reader.bytes->size());
    const fluid_long_long_t from = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? reader.position : size;
    // The end itself is a valid place: with 100 bytes, SEEK_END and -10 give 90, and SEEK_END and
    // 0 give 100.
    if (from + offset < 0 || from + offset > size) return FLUID_FAILED;
    reader.position = from + offset;
    return FLUID_OK;
}
fluid_long_long_t TellSoundfont(void* handle) {
    return static_cast<SoundfontReader*>(handle)->position;
}
int CloseSoundfont(void* handle) {
    delete static_cast<SoundfontReader*>(handle);
    return FLUID_OK;
}

// FluidSynth's messages are kept, not printed: the last error becomes the reason of a failure.
thread_local std::string lastSynthError;
void KeepMessage(int level, const char* message, void*) {
    // Lower levels are graver, so this keeps panics and errors, each replacing the one before.
    if (level <= FLUID_ERR) lastSynthError = message;
}
void QuietLog() {
    Api().fluid_set_log_function(FLUID_PANIC, KeepMessage, nullptr);
    Api().fluid_set_log_function(FLUID_ERR, KeepMessage, nullptr);
    for (const int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) Api().fluid_set_log_function(level, nullptr, nullptr);
}

// Deleted in the reverse order of their making: the player, the synthesizer, its settings.
struct SynthParts {
    std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)> settings{Api().new_fluid_settings(),
                                                                                 Api().delete_fluid_settings};
    // Empty until RenderMidi fills them, as each needs the part before it; an empty pointer calls
    // no deleter, so a throw midway frees just what was made.
    std::unique_ptr<fluid_synth_t, decltype(&delete_fluid_synth)> synth{nullptr, Api().delete_fluid_synth};
    std::unique_ptr<fluid_player_t, decltype(&delete_fluid_player)> player{nullptr, Api().delete_fluid_player};
};

// A RIFF file of SoundFont 2 ("sfbk") or DLS ("DLS ") banks.
bool LooksLikeSoundfont(const std::vector<std::uint8_t>& bytes) {
    // The length test comes first because the form type is read from bytes 8 to 11, after the RIFF
    // tag and a size that is not checked here.
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           (std::memcmp(bytes.data() + 8, "sfbk", 4) == 0 || std::memcmp(bytes.data() + 8, "DLS ", 4) == 0);
}

float Peak(const std::vector<float>& block) {
    float peak = 0.0F;
    for (const float sample : block) peak = std::max(peak, std::fabs(sample));
    return peak;
}

}  // namespace

Pcm RenderMidi(std::span<const std::uint8_t> bytes, const std::string& name, const std::filesystem::path& soundfontPath,
               int rate) {
    (void)ParseMidi(bytes, name);  // FluidSynth would only log a broken file and play nothing
    const std::vector<std::uint8_t> soundfont = InputFile(soundfontPath).ReadAll(kMaxSoundfontSize);
    // FluidSynth's other loaders complain on stderr about what is none of their formats.
    if (!LooksLikeSoundfont(soundfont)) throw IoError(ToText(soundfontPath), "not a soundfont that can be loaded");

    QuietLog();
    // Otherwise a failure without a message of its own would report one from an earlier render on
    // this thread.
    lastSynthError.clear();
    SynthParts parts;
    fluid_settings_t* settings = parts.settings.get();
    // Set before the synthesizer and the player are made, because they read these settings at
    // their creation.
    Api().fluid_settings_setnum(settings, "synth.sample-rate", rate);
    Api().fluid_settings_setint(settings, "synth.lock-memory", 0);
    Api().fluid_settings_setstr(settings, "player.timing-source", "sample");  // the player's clock is the rendering
    parts.synth.reset(Api().new_fluid_synth(settings));
    if (!parts.synth) throw IoError(name, "the synthesizer cannot start: " + lastSynthError);
    fluid_sfloader_t* loader = Api().new_fluid_defsfloader(settings);
    Api().fluid_sfloader_set_callbacks(loader, OpenSoundfont, ReadSoundfont, SeekSoundfont, TellSoundfont,
                                       CloseSoundfont);
    Api().fluid_synth_add_sfloader(parts.synth.get(), loader);  // the synthesizer owns it from here
    loadingSoundfont = &soundfont;
    const int font = Api().fluid_synth_sfload(parts.synth.get(), ToText(soundfontPath).c_str(), 1);
    // Cleared before the result is looked at, so that the throw below cannot leave a pointer to a
    // vector that is gone.
    loadingSoundfont = nullptr;
    if (font == FLUID_FAILED) throw IoError(ToText(soundfontPath), "not a soundfont that can be loaded");

    parts.player.reset(Api().new_fluid_player(parts.synth.get()));
    if (!parts.player || Api().fluid_player_add_mem(parts.player.get(), bytes.data(), bytes.size()) != FLUID_OK ||
        Api().fluid_player_play(parts.player.get()) != FLUID_OK)
        throw IoError(name, "the MIDI player cannot start: " + lastSynthError);

    Pcm pcm{rate, 2, {}};
    std::vector<float> block(2 * kBlockFrames);
    const auto maxFrames = static_cast<std::int64_t>(kMaxRenderSeconds * rate);
    const auto renderBlock = [&] {
        // Both channels go into one buffer: left from index 0 and right from index 1, each in
        // steps of 2, which gives interleaved frames.
        Api().fluid_synth_write_float(parts.synth.get(), kBlockFrames, block.data(), 0, 2, block.data(), 1, 2);
        pcm.samples.insert(pcm.samples.end(), block.begin(), block.end());
    };
    // The limit is tested between whole blocks, so the sound can run slightly over: at 22050 Hz it
    // is 13,230,000 frames, and 12,920 blocks make 13,230,080.
    while (Api().fluid_player_get_status(parts.player.get()) == FLUID_PLAYER_PLAYING && pcm.Frames() < maxFrames)
        renderBlock();
    // The notes sounding at the end ring out until they fall silent.
    const auto releaseEnd = pcm.Frames() + static_cast<std::int64_t>(kMaxReleaseSeconds * rate);
    // The tail shares the overall limit, so a song stopped by it gets none. The quiet block that
    // ends the loop stays in the sound.
    while (pcm.Frames() < std::min(releaseEnd, maxFrames)) {
        renderBlock();
        if (Peak(block) < kSilence) break;
    }
    return pcm;
}

}  // namespace tonvale
