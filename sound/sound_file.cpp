/*
 * Turns sound files held in memory into samples and back, by giving libsndfile callbacks that work
 * on a byte buffer in place of a file. Each public function sets up a MemoryFile and its
 * callbacks, opens a handle on them and lets the handle close before the MemoryFile goes. The
 * library is loaded by the first call that needs it, so that call can also fail for want of the
 * library. Encodings pass through SubtypeOf both when writing and when recognising a file.
 */
#include "sound/sound_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/errors.h"
#include "sound/shared_library.h"

namespace tonvale {
namespace {

// Members are initialised in the order of their declaration, so library must stay first: the
// lookups below it call library.Get. One missing function makes the whole construction throw.
struct Sndfile {
    SharedLibrary library{"libsndfile.so.1"};
    TONVALE_LIBRARY_FUNCTION(sf_open_virtual);
    TONVALE_LIBRARY_FUNCTION(sf_close);
    TONVALE_LIBRARY_FUNCTION(sf_strerror);
    TONVALE_LIBRARY_FUNCTION(sf_readf_float);
    TONVALE_LIBRARY_FUNCTION(sf_writef_float);
    TONVALE_LIBRARY_FUNCTION(sf_error);
    TONVALE_LIBRARY_FUNCTION(sf_command);
    TONVALE_LIBRARY_FUNCTION(sf_format_check);
};

// The static is built on the first call; when loading throws it stays unbuilt, and the next call
// tries again.
const Sndfile& Api() {
    static const Sndfile api;
    return api;
}

// Indexed by WavEncoding's value, so the order must be the enum's: Gsm610 is 6 and finds
// SF_FORMAT_GSM610.
constexpr int kSubtypes[] = {SF_FORMAT_PCM_U8,    SF_FORMAT_PCM_16,   SF_FORMAT_ULAW,  SF_FORMAT_ALAW,
                             SF_FORMAT_IMA_ADPCM, SF_FORMAT_MS_ADPCM, SF_FORMAT_GSM610};

int SubtypeOf(WavEncoding encoding) {
    return kSubtypes[static_cast<int>(encoding)];
}

// Bytes in memory as libsndfile's virtual file: read from a span, or written into a growing buffer.
struct MemoryFile {
    std::span<const std::uint8_t> input;
    std::vector<std::uint8_t>* output = nullptr;
    // Seeking may leave this beyond the end: a read there gives nothing, a write fills the space
    // between with zeros.
    sf_count_t position = 0;

    [[nodiscard]] sf_count_t Length() const { return static_cast<sf_count_t>(output ? output->size() : input.size()); }
    [[nodiscard]] const std::uint8_t* Data() const { return output ? output->data() : input.data(); }
};

MemoryFile& FileOf(void* user) {
    return *static_cast<MemoryFile*>(user);
}

SF_VIRTUAL_IO MemoryIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) { return FileOf(user).Length(); };
    io.seek = [](sf_count_t offset, int whence, void* user) {
        MemoryFile& file = FileOf(user);
        const sf_count_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.position : file.Length();
        file.position = std::max<sf_count_t>(0, from + offset);
        return file.position;
    };
    io.read = [](void* ptr, sf_count_t count, void* user) {
        MemoryFile& file = FileOf(user);
        const sf_count_t available = std::max<sf_count_t>(0, file.Length() - file.position);
        // With 100 bytes, position 90 and a count of 4096, 10 bytes are taken; beyond the end it
        // is 0.
        const sf_count_t taken = std::min(count, available);
        if (taken > 0) std::memcpy(ptr, file.Data() + file.position, static_cast<std::size_t>(taken));
        file.position += taken;
        return taken;
    };
    io.write = [](const void* ptr, sf_count_t count, void* user) {
        MemoryFile& file = FileOf(user);
        if (!file.output) return sf_count_t{0};
        const auto end = static_cast<std::size_t>(file.position + count);
        // Grows but never shrinks, so the header can be written again after the sound: 44 bytes at
        // position 0 of 1000 leave the size at 1000.
        if (file.output->size() < end) file.output->resize(end);
        std::memcpy(file.output->data() + file.position, ptr, static_cast<std::size_t>(count));
        file.position += count;
        return count;
    };
    io.tell = [](void* user) { return FileOf(user).position; };
    return io;
}

struct CloseSound {
    void operator()(SNDFILE* sound) const { Api().sf_close(sound); }
};
using SoundHandle = std::unique_ptr<SNDFILE, CloseSound>;

SoundHandle OpenForReading(MemoryFile& file, SF_VIRTUAL_IO& io, SF_INFO& info) {
    // libsndfile wants the format to be zero when it is to find out for itself what it reads.
    info = SF_INFO{};
    return SoundHandle(Api().sf_open_virtual(&io, SFM_READ, &info, &file));
}

}  // namespace

Pcm DecodeSound(std::span<const std::uint8_t> bytes, const std::string& name) {
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io = MemoryIo();
    SF_INFO info;
    const SoundHandle sound = OpenForReading(file, io, info);
    if (!sound)
        throw IoError(name, std::string("not a sound file that can be read (") + Api().sf_strerror(nullptr) + ")");
    if (info.channels <= 0 || info.samplerate <= 0) throw IoError(name, "a sound file without channels or rate");
    Pcm pcm{info.samplerate, info.channels, {}};
    // Read in blocks: the frame count a header claims is not trusted for an allocation.
    std::vector<float> block(static_cast<std::size_t>(4096 * info.channels));
    for (;;) {
        const sf_count_t frames = Api().sf_readf_float(sound.get(), block.data(), 4096);
        if (frames <= 0) break;
        // The last block may be short: 100 frames of stereo append 200 floats, not the block's
        // 8192.
        pcm.samples.insert(pcm.samples.end(), block.begin(), block.begin() + frames * info.channels);
    }
    // No more frames means the end or a failure, which only the handle's error tells apart.
    if (Api().sf_error(sound.get()) != SF_ERR_NO_ERROR) throw IoError(name, Api().sf_strerror(sound.get()));
    return pcm;
}

std::optional<WavFormat> WavFormatOf(std::span<const std::uint8_t> bytes) {
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io = MemoryIo();
    SF_INFO info;
    const SoundHandle sound = OpenForReading(file, io, info);
    if (!sound || (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV) return std::nullopt;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    for (const WavEncodingName& entry : kWavEncodings)
        if (SubtypeOf(entry.encoding) == subtype) return WavFormat{entry.encoding, info.samplerate, info.channels};
    // A WAV file of float samples ends here, since no entry has that subtype.
    return std::nullopt;
}

std::vector<std::uint8_t> EncodeWav(const Pcm& pcm, WavEncoding encoding) {
    std::vector<std::uint8_t> bytes;
    MemoryFile file{{}, &bytes};
    SF_VIRTUAL_IO io = MemoryIo();
    SF_INFO info{};
    info.samplerate = pcm.rate;
    info.channels = pcm.channels;
    info.format = SF_FORMAT_WAV | SubtypeOf(encoding);
    const std::string what = std::string("a WAV file in ") + std::string(NameOf(encoding).description);
    if (!Api().sf_format_check(&info))
        throw IoError(
            what, "cannot hold " + std::to_string(pcm.channels) + " channel(s) at " + std::to_string(pcm.rate) + " Hz");
    {
        const SoundHandle sound(Api().sf_open_virtual(&io, SFM_WRITE, &info, &file));
        if (!sound) throw IoError(what, Api().sf_strerror(nullptr));
        // Without clipping, a sample such as 1.2 could wrap round to the other sign in an integer
        // encoding.
        Api().sf_command(sound.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
        const sf_count_t frames = pcm.Frames();
        if (frames > 0 && Api().sf_writef_float(sound.get(), pcm.samples.data(), frames) != frames)
            throw IoError(what, Api().sf_strerror(sound.get()));
    }  // closing writes the header's sizes
    return bytes;
}

}  // namespace tonvale
