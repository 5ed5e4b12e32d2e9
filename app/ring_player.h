#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "sound/ring_sound.h"

namespace tonvale {

// Plays one ring's sound at a time, from its bytes in memory.
class RingPlayer {
public:
    // Called once when a sound ends by itself: with an empty text at its end, with the reason when playing failed.
    using Ended = std::function<void(const std::string& failure)>;

    virtual ~RingPlayer() = default;
    // Starts playing a ring's bytes (name: the ring, for messages); the reason instead when it cannot.
    [[nodiscard]] virtual std::optional<std::string> Play(std::span<const std::uint8_t> bytes, SoundKind kind,
                                                          const std::string& name, Ended ended) = 0;
    // Stops the sound playing, if one is; ended is not called then.
    virtual void Stop() = 0;
    [[nodiscard]] virtual bool Playing() const = 0;
};

// The system's player: the sound device through Qt Multimedia, or the system's own sound call on Windows.
[[nodiscard]] std::unique_ptr<RingPlayer> MakeSystemPlayer();

}  // namespace tonvale
