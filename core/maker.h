#pragma once

#include <string_view>

namespace tonvale {

// The maker's web address, shown on the options page and written into every patch; set at build time.
inline constexpr std::string_view kMakerUrl = TONVALE_MAKER_URL;

}  // namespace tonvale
