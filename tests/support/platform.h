#pragma once

namespace tonvale::testing {

// Whether this build can make symbolic links: on Windows they need a privilege, and its C++ runtime makes none.
inline constexpr bool kMakesLinks =
#ifdef _WIN32
    false;
#else
    true;
#endif

}  // namespace tonvale::testing
