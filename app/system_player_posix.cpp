#include "app/audio_sink_output.h"
#include "app/decoding_player.h"

namespace tonvale {

std::unique_ptr<RingPlayer> MakeSystemPlayer() {
    return std::make_unique<DecodingPlayer>(std::make_unique<AudioSinkOutput>());
}

}  // namespace tonvale
