#include "sound/midi_fit.h"

#include <algorithm>
#include <array>
#include <bitset>

#include "core/errors.h"

namespace tonvale {
namespace {

bool PlaysNoPart(const MidiEvent& event) {
    const int type = event.MetaType();
    // 0x00 sequence number, 0x01-0x0F texts (text, copyright, names, lyric, marker, cue ...), 0x20 channel
    // prefix and 0x21 port, whose meaning ends with the track they stood in.
    return type == 0x00 || (type >= 0x01 && type <= 0x0F) || type == 0x20 || type == 0x21;
}

// The notes sounding, by channel and key.
class SoundingNotes {
public:
    // Takes one event in; returns how many notes sound after it.
    int Take(const MidiEvent& event) {
        if (!event.IsChannelMessage()) return count_;
        const std::size_t key = static_cast<std::size_t>(event.Status() & 0x0F) * 128 + event.bytes[1];
        if (event.IsNoteStart() && !on_[key]) {
            on_[key] = true;
            ++count_;
        } else if (event.IsNoteEnd() && on_[key]) {
            on_[key] = false;
            --count_;
        }
        return count_;
    }
    // A note-on of velocity 0 at tick for every note sounding.
    [[nodiscard]] std::vector<MidiEvent> Ends(std::uint64_t tick) const {
        std::vector<MidiEvent> ends;
        for (std::size_t key = 0; key < on_.size(); ++key)
            if (on_[key])
                ends.push_back(
                    {tick, {static_cast<std::uint8_t>(0x90 | key / 128), static_cast<std::uint8_t>(key % 128), 0}});
        return ends;
    }

private:
    std::bitset<16 * 128> on_;
    int count_ = 0;
};

// The events before index cut, then the ends of the notes still sounding at the cut's tick.
std::vector<MidiEvent> CutBefore(const std::vector<MidiEvent>& events, std::size_t cut) {
    std::vector<MidiEvent> kept(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(cut));
    SoundingNotes notes;
    for (const MidiEvent& event : kept) notes.Take(event);
    const std::vector<MidiEvent> ends = notes.Ends(events[cut].tick);
    kept.insert(kept.end(), ends.begin(), ends.end());
    return kept;
}

}  // namespace

MidiFacts FactsOf(const std::vector<MidiEvent>& events, std::uint16_t division) {
    MidiFacts facts;
    std::bitset<16> channels;
    SoundingNotes notes;
    for (const MidiEvent& event : events) {
        if (event.IsNoteStart()) channels.set(event.Status() & 0x0F);
        facts.mostNotes = std::max(facts.mostNotes, notes.Take(event));
    }
    facts.channels = static_cast<int>(channels.count());
    facts.seconds = events.empty() ? 0.0 : TempoMap(events, division).Seconds(events.back().tick);
    return facts;
}

std::vector<MidiEvent> ShrinkMidi(const MidiSong& song, const std::string& name) {
    if (song.format == 2 && song.tracks.size() > 1)
        throw IoError(name, "a format-2 MIDI file (independent patterns) cannot be made one song");
    std::vector<MidiEvent> merged;
    std::uint64_t end = 0;  // the song lasts until its longest track ends, silence at the end included
    for (const auto& track : song.tracks) {
        for (const MidiEvent& event : track) {
            if (event.MetaType() == 0x2F)
                end = std::max(end, event.tick);
            else if (!PlaysNoPart(event))
                merged.push_back(event);
        }
        if (!track.empty()) end = std::max(end, track.back().tick);
    }
    // Time order; at one tick, the earlier track's events first, as a player of the tracks meets them.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });

    std::vector<MidiEvent> shrunk;
    shrunk.reserve(merged.size());
    std::vector<std::uint8_t> tempo = {0x07, 0xA1, 0x20};  // the default, 500,000 microseconds a quarter
    for (MidiEvent& event : merged) {
        if (event.MetaType() == 0x51) {
            const std::vector<std::uint8_t> value(event.bytes.begin() + 2, event.bytes.end());
            if (value == tempo) continue;
            tempo = value;
        }
        if ((event.Status() & 0xF0) == 0x80 && (event.bytes[2] == 64 || event.bytes[2] == 0)) {
            event.bytes[0] = static_cast<std::uint8_t>(0x90 | (event.Status() & 0x0F));
            event.bytes[2] = 0;
        }
        shrunk.push_back(std::move(event));
    }
    shrunk.push_back({end, {0xFF, 0x2F}});
    return shrunk;
}

std::vector<TimedMessage> TimedMessages(const MidiSong& song, const std::string& name) {
    const std::vector<MidiEvent> events = ShrinkMidi(song, name);
    const TempoMap tempo(events, song.division);
    std::vector<TimedMessage> messages;
    for (const MidiEvent& event : events)
        if (event.IsChannelMessage()) messages.push_back({tempo.Seconds(event.tick), event.bytes});
    return messages;
}

FittedMidi FitMidi(std::span<const std::uint8_t> bytes, const std::string& name, std::size_t limit,
                   std::optional<double> maxSeconds) {
    const MidiSong song = ParseMidi(bytes, name);
    const std::vector<MidiEvent> events = ShrinkMidi(song, name);
    FittedMidi fitted;
    fitted.bytes = WriteFormat0(events, song.division);
    fitted.shrunkSize = fitted.bytes.size();
    const TempoMap tempo(events, song.division);
    const bool tooLong = maxSeconds && !events.empty() && tempo.Seconds(events.back().tick) > *maxSeconds;
    if (fitted.bytes.size() <= limit && !tooLong) {
        fitted.facts = FactsOf(events, song.division);
        return fitted;
    }

    // Where a cut may go: before the first event of a tick at which a note starts (the events of one tick stay
    // together), within maxSeconds, after at least one note.
    std::vector<std::size_t> cuts;
    bool noteBefore = false;
    for (std::size_t group = 0; group < events.size();) {
        std::size_t next = group;
        bool noteStarts = false;
        for (; next < events.size() && events[next].tick == events[group].tick; ++next)
            noteStarts = noteStarts || events[next].IsNoteStart();
        if (noteStarts) {
            if (maxSeconds && tempo.Seconds(events[group].tick) > *maxSeconds) break;
            if (noteBefore) cuts.push_back(group);
            noteBefore = true;
        }
        group = next;
    }
    const auto fits = [&](std::size_t cut) {
        return WriteFormat0(CutBefore(events, cut), song.division).size() <= limit;
    };
    // Sizes grow with the cut's place but for the few note ends added, so a search finds the latest cut that
    // fits and a walk back makes sure of it.
    auto found = std::partition_point(cuts.begin(), cuts.end(), fits);
    while (found != cuts.begin() && !fits(*(found - 1))) --found;
    if (found == cuts.begin())
        throw IoError(name, "shrunk losslessly it still holds " + std::to_string(fitted.shrunkSize) +
                                " bytes, and no cut before a note that keeps one fits in " + std::to_string(limit));
    const std::size_t cut = *(found - 1);
    const std::vector<MidiEvent> kept = CutBefore(events, cut);
    fitted.bytes = WriteFormat0(kept, song.division);
    fitted.cutAt = tempo.Seconds(events[cut].tick);
    fitted.facts = FactsOf(kept, song.division);
    return fitted;
}

}  // namespace tonvale
