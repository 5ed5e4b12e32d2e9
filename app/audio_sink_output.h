#pragma once

#include <memory>

#include <QBuffer>
#include <QByteArray>

#include "app/decoding_player.h"

class QAudioSink;

namespace tonvale {

// Plays decoded sound on the default sound device through QAudioSink, resampled to a rate and channel count the
// device takes when it does not take the sound's own.
class AudioSinkOutput final : public PcmOutput {
public:
    AudioSinkOutput();
    ~AudioSinkOutput() override;

    [[nodiscard]] std::optional<std::string> Start(const Pcm& pcm, RingPlayer::Ended ended) override;
    void Stop() override;
    [[nodiscard]] bool Playing() const override { return sink_ != nullptr; }

private:
    void Finish(const std::string& failure);

    std::unique_ptr<QAudioSink> sink_;
    QByteArray samples_;
    QBuffer buffer_;
    RingPlayer::Ended ended_;
};

}  // namespace tonvale
