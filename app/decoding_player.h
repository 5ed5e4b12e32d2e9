#pragma once

#include <memory>

#include "app/ring_player.h"
#include "sound/pcm.h"

namespace tonvale {

// Where decoded sound goes: the sound device, or a recorder in the tests.
class PcmOutput {
public:
    virtual ~PcmOutput() = default;
    // Starts playing; the reason instead when it cannot. ended as for RingPlayer.
    [[nodiscard]] virtual std::optional<std::string> Start(const Pcm& pcm, RingPlayer::Ended ended) = 0;
    virtual void Stop() = 0;
    [[nodiscard]] virtual bool Playing() const = 0;
};

// A player that decodes a ring (a WAV in any encoding, a MIDI file through the GM soundfont) and hands the sound
// to an output.
class DecodingPlayer final : public RingPlayer {
public:
    explicit DecodingPlayer(std::unique_ptr<PcmOutput> output) : output_(std::move(output)) {}

    [[nodiscard]] std::optional<std::string> Play(std::span<const std::uint8_t> bytes, SoundKind kind,
                                                  const std::string& name, Ended ended) override;
    void Stop() override { output_->Stop(); }
    [[nodiscard]] bool Playing() const override { return output_->Playing(); }

private:
    std::unique_ptr<PcmOutput> output_;
};

}  // namespace tonvale
