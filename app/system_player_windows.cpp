#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <mmsystem.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "app/ring_player.h"
#include "core/command.h"
#include "sound/midi_file.h"
#include "sound/midi_fit.h"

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

// Sends a song's channel messages, each at its second, to the system's MIDI synthesizer from a thread of its own.
class MidiOutPlayer {
public:
    ~MidiOutPlayer() { Stop(); }

    std::optional<std::string> Play(std::span<const std::uint8_t> bytes, const std::string& name) {
        Stop();
        std::vector<TimedMessage> messages;
        try {
            messages = TimedMessages(ParseMidi(bytes, name), name);
        } catch (...) {
            return FailureMessage(std::current_exception());
        }
        HMIDIOUT out = nullptr;
        if (midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
            return name + ": the system has no MIDI synthesizer to play it on";
        stopping_ = false;
        done_ = false;
        thread_ = std::thread([this, out, messages = std::move(messages)] {
            const auto start = std::chrono::steady_clock::now();
            std::unique_lock lock(mutex_);
            for (const TimedMessage& message : messages) {
                const auto at = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                            std::chrono::duration<double>(message.seconds));
                if (wake_.wait_until(lock, at, [this] { return stopping_; })) break;
                DWORD packed = 0;
                for (std::size_t i = 0; i < message.bytes.size(); ++i) packed |= DWORD{message.bytes[i]} << (8 * i);
                midiOutShortMsg(out, packed);
            }
            midiOutReset(out);  // every note off
            midiOutClose(out);
            done_ = true;
        });
        return std::nullopt;
    }

    void Stop() {
        if (!thread_.joinable()) return;
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    bool Playing() const { return thread_.joinable() && !done_; }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<bool> done_ = true;
};

// Plays WAV rings through PlaySound from memory, which decodes every encoding the system has a codec for (IMA
// ADPCM, GSM 6.10 and the others of a standard installation), and MIDI rings on the system's MIDI synthesizer.
class SystemPlayer final : public RingPlayer {
public:
    ~SystemPlayer() override { Stop(); }

    std::optional<std::string> Play(std::span<const std::uint8_t> bytes, SoundKind kind, const std::string& name,
                                    Ended) override {
        Stop();
        if (kind == SoundKind::Midi) return midi_.Play(bytes, name);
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
        midi_.Stop();
        if (bytes_.empty()) return;
        PlaySoundA(nullptr, nullptr, 0);
        bytes_.clear();
    }

    // PlaySound does not say when a sound ends: it plays for as long as its file says.
    bool Playing() const override {
        return midi_.Playing() || (!bytes_.empty() && std::chrono::steady_clock::now() < end_);
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::chrono::steady_clock::time_point end_;
    MidiOutPlayer midi_;
};

}  // namespace

std::unique_ptr<RingPlayer> MakeSystemPlayer() {
    return std::make_unique<SystemPlayer>();
}

}  // namespace tonvale
