/*
 * Fits decoded sound to the default device, converts it to 16-bit samples in memory and plays them
 * through a QAudioSink. Start prepares the samples, the buffer and the sink; the sink's state
 * changes then lead through a zero timer to Finish, which reports the end. Stop takes it all down
 * again and drops the callback uncalled, so Finish takes the callback out before calling it.
 */
#include "app/audio_sink_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

#include "sound/resample.h"

namespace tonvale {
namespace {

QAudioFormat FormatOf(const Pcm& pcm) {
    QAudioFormat format;
    format.setSampleRate(pcm.rate);
    format.setChannelCount(pcm.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// The sound as the device takes it: its own rate and channels where it can, else the device's preferred ones.
Pcm ForDevice(const Pcm& pcm, const QAudioDevice& device) {
    if (device.isFormatSupported(FormatOf(pcm))) return pcm;
    const QAudioFormat preferred = device.preferredFormat();
    Pcm fitted = pcm.channels == preferred.channelCount() ? pcm : MixDown(pcm);
    if (preferred.channelCount() == 2 && fitted.channels == 1) {
        Pcm stereo{fitted.rate, 2, {}};
        stereo.samples.reserve(fitted.samples.size() * 2);
        // Each sample goes to both sides: a, b becomes a, a, b, b.
        for (const float sample : fitted.samples) stereo.samples.insert(stereo.samples.end(), {sample, sample});
        fitted = std::move(stereo);
    }
    // A device that names no preferred rate gets the sound at its own.
    return Resample(fitted, preferred.sampleRate() > 0 ? preferred.sampleRate() : fitted.rate);
}

std::string Why(QAudio::Error error) {
    switch (error) {
        case QAudio::OpenError:
            return "the sound device could not be opened";
        case QAudio::IOError:
            return "the sound device stopped taking sound";
        case QAudio::UnderrunError:
            return "the sound device ran out of sound";
        case QAudio::FatalError:
            return "the sound device is not usable";
        case QAudio::NoError:
            break;
    }
    return {};
}

}  // namespace

AudioSinkOutput::AudioSinkOutput() = default;

// Stops first because members are destroyed in reverse order: the buffer would be gone before the
// sink that reads from it.
AudioSinkOutput::~AudioSinkOutput() {
    Stop();
}

std::optional<std::string> AudioSinkOutput::Start(const Pcm& pcm, RingPlayer::Ended ended) {
    Stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return std::string("No sound device to play on");
    const Pcm played = ForDevice(pcm, device);
    const std::vector<std::int16_t> values = ToInt16(played);
    // The bytes are copied, since values ends with this call while the sink reads on.
    samples_ = QByteArray(reinterpret_cast<const char*>(values.data()),
                          static_cast<qsizetype>(values.size() * sizeof(std::int16_t)));
    buffer_.setData(samples_);
    buffer_.open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(device, FormatOf(played));
    ended_ = std::move(ended);
    QObject::connect(sink_.get(), &QAudioSink::stateChanged, sink_.get(), [this](QAudio::State state) {
        if (!sink_) return;
        const QAudio::Error error = sink_->error();
        // Idle: every sample was played. Stopped with an error: the device failed. Ended later, outside the
        // sink's own signal, since ending deletes the sink.
        if (state == QAudio::IdleState || (state == QAudio::StoppedState && error != QAudio::NoError)) {
            const std::string failure = state == QAudio::IdleState ? std::string() : Why(error);
            // With the sink as its context, the timer is dropped when Stop deletes the sink before
            // it fires.
            QTimer::singleShot(0, sink_.get(), [this, failure] { Finish(failure); });
        }
    });
    sink_->start(&buffer_);
    if (sink_->error() != QAudio::NoError) {
        // Taken before Stop deletes the sink; the failure is then reported by the return value
        // alone.
        const std::string why = Why(sink_->error());
        Stop();
        return why;
    }
    return std::nullopt;
}

void AudioSinkOutput::Finish(const std::string& failure) {
    RingPlayer::Ended ended = std::move(ended_);
    Stop();
    if (ended) ended(failure);
}

void AudioSinkOutput::Stop() {
    if (sink_) {
        // Disconnected first, so that stop() does not bring its state change back into the
        // handler.
        sink_->disconnect();
        sink_->stop();
        sink_.reset();
    }
    buffer_.close();
    ended_ = {};
}

}  // namespace tonvale
