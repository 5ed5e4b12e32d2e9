#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tonvale {

// The encodings a wav ring may hold its sound in.
enum class WavEncoding { PcmU8, Pcm16, Ulaw, Alaw, ImaAdpcm, MsAdpcm, Gsm610 };

struct WavEncodingName {
    WavEncoding encoding;
    std::string_view name;         // as the command line takes it
    std::string_view description;  // as messages show it
};

inline constexpr std::array<WavEncodingName, 7> kWavEncodings = {{
    {WavEncoding::PcmU8, "u8", "8-bit PCM"},
    {WavEncoding::Pcm16, "s16", "16-bit PCM"},
    {WavEncoding::Ulaw, "ulaw", "u-law"},
    {WavEncoding::Alaw, "alaw", "A-law"},
    {WavEncoding::ImaAdpcm, "ima-adpcm", "IMA ADPCM"},
    {WavEncoding::MsAdpcm, "ms-adpcm", "MS ADPCM"},
    {WavEncoding::Gsm610, "gsm", "GSM 6.10"},
}};

[[nodiscard]] const WavEncodingName& NameOf(WavEncoding encoding);
// The encoding of a command-line name, or nothing for a name that stands for none.
[[nodiscard]] std::optional<WavEncoding> EncodingNamed(std::string_view name);
// "u8, s16, ..." for usage messages.
[[nodiscard]] std::string EncodingNames();

}  // namespace tonvale
