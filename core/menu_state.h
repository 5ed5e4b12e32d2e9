#pragma once

namespace tonvale {

// The enabled state of the three menu items; all three disabled is the busy state.
struct MenuState {
    bool compress = true;
    bool analyze = true;
    bool quit = true;
};

}  // namespace tonvale
