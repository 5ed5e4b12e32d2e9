#pragma once

namespace tonvale {

// The progress bar: its range and where it stands.
struct Progress {
    int min = 0;
    int max = 100;
    int position = 0;
};

}  // namespace tonvale
