#include "sound/midi_file.h"

#include <algorithm>
#include <cstring>

#include "core/errors.h"

namespace tonvale {
namespace {

constexpr std::uint32_t kDefaultTempo = 500'000;  // microseconds per quarter note

// A cursor over a file's bytes that refuses every read past the end of the stretch it covers.
class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, const std::string& name) : bytes_(bytes), name_(name) {}

    [[nodiscard]] bool AtEnd() const { return at_ == bytes_.size(); }
    std::uint8_t Byte() {
        Need(1);
        return bytes_[at_++];
    }
    [[nodiscard]] std::uint8_t Peek() {
        Need(1);
        return bytes_[at_];
    }
    std::uint32_t Big(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = value << 8 | Byte();
        return value;
    }
    std::uint32_t VariableLength() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t byte = Byte();
            value = value << 7 | (byte & 0x7F);
            if ((byte & 0x80) == 0) return value;
        }
        Fail("a variable-length number longer than four bytes");
    }
    std::span<const std::uint8_t> Take(std::size_t count) {
        Need(count);
        const auto taken = bytes_.subspan(at_, count);
        at_ += count;
        return taken;
    }
    [[noreturn]] void Fail(const std::string& why) const {
        throw IoError(name_, "not a MIDI file that can be read: " + why);
    }

private:
    void Need(std::size_t count) const {
        if (count > bytes_.size() - at_) Fail("it ends inside a chunk or an event");
    }

    std::span<const std::uint8_t> bytes_;
    const std::string& name_;
    std::size_t at_ = 0;
};

int DataBytesOf(std::uint8_t status) {
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

std::vector<MidiEvent> ParseTrack(Reader track) {
    std::vector<MidiEvent> events;
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    while (!track.AtEnd()) {
        tick += track.VariableLength();
        MidiEvent event{tick, {}};
        std::uint8_t status = track.Peek();
        if (status < 0x80) {
            if (running == 0) track.Fail("a data byte with no status before it");
            status = running;
        } else {
            track.Byte();
        }
        event.bytes.push_back(status);
        if (status < 0xF0) {
            running = status;
            for (int i = 0; i < DataBytesOf(status); ++i) event.bytes.push_back(track.Byte() & 0x7F);
        } else if (status == 0xFF) {
            event.bytes.push_back(track.Byte());
            const auto data = track.Take(track.VariableLength());
            event.bytes.insert(event.bytes.end(), data.begin(), data.end());
        } else if (status == 0xF0 || status == 0xF7) {
            const auto data = track.Take(track.VariableLength());
            event.bytes.insert(event.bytes.end(), data.begin(), data.end());
        } else {
            track.Fail("a system message that a file cannot hold");
        }
        const bool end = event.IsMeta() && event.MetaType() == 0x2F;
        events.push_back(std::move(event));
        if (end) break;
    }
    return events;
}

void PutVariableLength(std::vector<std::uint8_t>& out, std::uint64_t value) {
    std::uint8_t groups[10];
    int count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) out.push_back(groups[--count] | 0x80);
    out.push_back(groups[0]);
}

void PutBig(std::vector<std::uint8_t>& out, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The largest delta one variable-length number holds; a longer silence (days at any usual division) is shortened.
constexpr std::uint64_t kMaxDelta = 0x0FFFFFFF;

}  // namespace

bool LooksLikeMidi(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "MThd", 4) == 0;
}

MidiSong ParseMidi(std::span<const std::uint8_t> bytes, const std::string& name) {
    Reader file(bytes, name);
    if (!LooksLikeMidi(bytes)) file.Fail("no MThd header");
    file.Take(4);
    const std::uint32_t headerLength = file.Big(4);
    if (headerLength < 6) file.Fail("a header shorter than six bytes");
    Reader header(file.Take(headerLength), name);
    MidiSong song;
    song.format = static_cast<int>(header.Big(2));
    const std::uint32_t trackCount = header.Big(2);
    song.division = static_cast<std::uint16_t>(header.Big(2));
    if (song.format > 2) file.Fail("format " + std::to_string(song.format));
    if (song.division == 0) file.Fail("a division of 0 ticks");
    while (song.tracks.size() < trackCount && !file.AtEnd()) {
        const auto id = file.Take(4);
        const std::uint32_t length = file.Big(4);
        const auto chunk = file.Take(length);
        if (std::memcmp(id.data(), "MTrk", 4) == 0) song.tracks.push_back(ParseTrack(Reader(chunk, name)));
    }
    if (song.tracks.size() < trackCount) file.Fail("fewer tracks than its header counts");
    return song;
}

std::vector<std::uint8_t> WriteFormat0(const std::vector<MidiEvent>& events, std::uint16_t division) {
    std::vector<std::uint8_t> track;
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    for (const MidiEvent& event : events) {
        PutVariableLength(track, std::min(event.tick - std::min(event.tick, tick), kMaxDelta));
        tick = std::max(tick, event.tick);
        const std::uint8_t status = event.Status();
        if (event.IsChannelMessage()) {
            if (status != running) track.push_back(status);
            running = status;
            track.insert(track.end(), event.bytes.begin() + 1, event.bytes.end());
            continue;
        }
        running = 0;  // meta and system exclusive events end running status
        track.push_back(status);
        auto data = event.bytes.begin() + 1;
        if (event.IsMeta()) track.push_back(*data++);
        PutVariableLength(track, static_cast<std::uint64_t>(event.bytes.end() - data));
        track.insert(track.end(), data, event.bytes.end());
    }
    if (events.empty() || events.back().MetaType() != 0x2F) track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    PutBig(file, division, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    PutBig(file, static_cast<std::uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

TempoMap::TempoMap(const std::vector<MidiEvent>& events, std::uint16_t division) {
    if (division & 0x8000) {
        // SMPTE: frames per second in the top byte (negative), ticks per frame in the low byte; no tempo applies.
        const int framesPerSecond = -static_cast<std::int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        const double perTick = framesPerSecond > 0 && ticksPerFrame > 0 ? 1.0 / (framesPerSecond * ticksPerFrame) : 0;
        changes_.push_back({0, 0.0, perTick});
        return;
    }
    const auto perTick = [division](std::uint32_t tempo) { return tempo / 1e6 / division; };
    changes_.push_back({0, 0.0, perTick(kDefaultTempo)});
    for (const MidiEvent& event : events) {
        if (event.MetaType() != 0x51 || event.bytes.size() < 5) continue;
        const std::uint32_t tempo =
            std::uint32_t{event.bytes[2]} << 16 | std::uint32_t{event.bytes[3]} << 8 | event.bytes[4];
        changes_.push_back({event.tick, Seconds(event.tick), perTick(tempo)});
    }
}

double TempoMap::Seconds(std::uint64_t tick) const {
    const auto after = std::upper_bound(changes_.begin(), changes_.end(), tick,
                                        [](std::uint64_t t, const Change& change) { return t < change.tick; });
    const Change& change = *(after - 1);
    return change.seconds + static_cast<double>(tick - change.tick) * change.secondsPerTick;
}

}  // namespace tonvale
