#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <mmsystem.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "app/ring_player.h"

namespace tonvale {
namespace {

// How long a WAV file plays: its data chunk's size over the bytes a second its format chunk gives; 0 when the
// file does not say.
double WavSeconds(std::span<const std::uint8_t> bytes) {
    const auto word = [&](std::size_t at) {
        return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
               std::uint32_t{bytes[at + 3]} << 24;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint32_t dataSize = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = word(at + 4);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && at + 16 <= bytes.size()) bytesPerSecond = word(at + 16);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0) dataSize = size;
        if (size > bytes.size() - at - 8) break;
        at += 8 + size + (size & 1);
    }
    return bytesPerSecond > 0 ? static_cast<double>(dataSize) / bytesPerSecond : 0;
}

// Plays WAV rings through PlaySound from memory, which decodes every encoding the system has a codec for (IMA
// ADPCM, GSM 6.10 and the others of a standard installation). MIDI rings are not played: the system's MIDI
// synthesizer takes its notes one by one from a sequencer, which this build does not have.
class PlaySoundPlayer final : public RingPlayer {
public:
    ~PlaySoundPlayer() override { Stop(); }

    std::optional<std::string> Play(std::span<const std::uint8_t> bytes, SoundKind kind, const std::string& name,
                                    Ended) override {
        Stop();
        if (kind == SoundKind::Midi) return name + ": playing MIDI rings is not available in the Windows build";
        // PlaySound reads the sound from this memory while it plays.
        bytes_.assign(bytes.begin(), bytes.end());
        if (!PlaySoundA(reinterpret_cast<LPCSTR>(bytes_.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT)) {
            bytes_.clear();
            return name + ": the system cannot play it (no sound device, or an encoding it has no codec for)";
        }
        end_ = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(WavSeconds(bytes_)));
        return std::nullopt;
    }

    void Stop() override {
        PlaySoundA(nullptr, nullptr, 0);
        bytes_.clear();
    }

    // PlaySound does not say when a sound ends: it plays for as long as its file says.
    bool Playing() const override { return !bytes_.empty() && std::chrono::steady_clock::now() < end_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::chrono::steady_clock::time_point end_;
};

}  // namespace

std::unique_ptr<RingPlayer> MakeSystemPlayer() {
    return std::make_unique<PlaySoundPlayer>();
}

}  // namespace tonvale
