/*
 * Stops the sound in play, decodes the whole ring and passes it to the output; a failed decoding
 * or a sound without frames comes back as text, with ended uncalled.
 */
#include "app/decoding_player.h"

#include "core/command.h"

namespace tonvale {

std::optional<std::string> DecodingPlayer::Play(std::span<const std::uint8_t> bytes, SoundKind kind,
                                                const std::string& name, Ended ended) {
    output_->Stop();
    Pcm pcm;
    try {
        pcm = RingSound(bytes, kind, name, {});
    } catch (...) {
        return FailureMessage(std::current_exception());
    }
    if (pcm.Frames() == 0) return name + ": holds no sound to play";
    return output_->Start(pcm, std::move(ended));
}

}  // namespace tonvale
