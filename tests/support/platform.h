#pragma once

namespace tonvale::testing {

// Whether this build can make symbolic links: on Windows they need a privilege, and its C++ runtime makes none.
inline constexpr bool kMakesLinks =
#ifdef _WIN32
    false;
#else
    true;
#endif

// Whether the system takes file names without regard to case, as Windows does.
inline constexpr bool kNamesIgnoreCase =
#ifdef _WIN32
    true;
#else
    false;
#endif

// Whether the system takes some names for devices (NUL, COM1.bin) or streams (ff.bin:x) rather than files, as
// Windows does; elsewhere they are ordinary names.
inline constexpr bool kNamesDevices =
#ifdef _WIN32
    true;
#else
    false;
#endif

}  // namespace tonvale::testing
