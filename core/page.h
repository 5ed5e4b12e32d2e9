#pragma once

namespace tonvale {

// The window's three pages, in the order of their tabs.
enum class Page { Log = 0, Rit = 1, Options = 2 };

}  // namespace tonvale
