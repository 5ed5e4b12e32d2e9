#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tonvale::ffgen {

// The order in which a list's items lie in the image: by address as they are listed, the reverse, or shuffled.
enum class Order { Ascending, Descending, Random };

// Ascending, descending or random from its name ("asc", "desc", "random"); std::invalid_argument otherwise.
[[nodiscard]] Order OrderNamed(std::string_view name);

// A 16 MiB image of pseudo-random code with a signature and one RIT at 0x100000 of `rings` small rings of
// every kind (srt, x01, wav, mid), whose data lie from 0x400000 on in the given order of their entries.
[[nodiscard]] std::vector<std::uint8_t> ScalingImage(std::int32_t rings, Order order, std::uint32_t seed);

// A free-blocks file for a 16 MiB image: a RIT of 256 entries at 0x100000, the page size `MUL` (hex digits),
// and `blocks` blocks of `size` bytes with `gap` bytes between them from 0x200000 on, listed in the given order.
[[nodiscard]] std::string FreeBlocksText(std::int32_t blocks, std::int32_t size, std::int32_t gap, Order order,
                                         std::string_view MUL, std::uint32_t seed);

}  // namespace tonvale::ffgen
