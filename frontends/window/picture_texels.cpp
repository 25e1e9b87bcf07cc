/*
 * Turns a picture's bit planes into 32-bit texels, eight pixels at a time, through a table from
 * byte pattern to texels. The table is rebuilt only when the packed lit colour changes, and the
 * intense pixels are written over the result afterwards.
 */
#include "frontends/window/picture_texels.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace frontends {

std::uint32_t argb(Colour colour)
{
    return 0xFF000000u | std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

std::uint32_t canvas_rgba(Colour colour)
{
    return 0xFF000000u | std::uint32_t{colour.blue} << 16 | std::uint32_t{colour.green} << 8 | colour.red;
}

void TexelExpander::expand(const machine::Picture& picture, Colour phosphor, void* texels, int pitch)
{
    const std::uint32_t lit = pack_(phosphor), dark = pack_(black);
    // The stored colour starts at 0, which neither packing function here can return as both set
    // the top byte to 0xFF, so with them the first call fills the table.
    if (lit != expanded_lit_) {
        // The highest bit is the leftmost pixel: pattern 0xA0 lights pixels 0 and 2.
        for (int pattern = 0; pattern < 256; ++pattern)
            for (int bit = 0; bit < 8; ++bit)
                expanded_[static_cast<std::size_t>(pattern)][static_cast<std::size_t>(bit)] =
                    (pattern & (0x80 >> bit)) != 0 ? lit : dark;
        expanded_lit_ = lit;
    }
    // Graphics mode never glows intense: such a picture skips the second plane.
    std::uint8_t any_intense = 0;
    for (const std::uint8_t byte : picture.intense) any_intense |= byte;  // no early exit: it vectorises
    const std::uint32_t bright = pack_(level_colour(phosphor, machine::Level::intense));
    for (int y = 0; y < picture.height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) + static_cast<std::ptrdiff_t>(y) * pitch);
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * picture.stride;
        const std::uint8_t* bits = picture.bits.data() + row;
        for (int x = 0; x < picture.width; x += 8) {
            // The last byte of a row may be used in part: at width 20 it gives 20 - 16 = 4 texels,
            // so nothing is written past the row.
            const int count = std::min(8, picture.width - x);
            std::memcpy(out + x, expanded_[bits[x / 8]].data(), static_cast<std::size_t>(count) * sizeof(std::uint32_t));
        }
        if (any_intense == 0) continue;
        const std::uint8_t* glow = picture.intense.data() + row;
        for (int x = 0; x < picture.width; x += 8) {
            if (glow[x / 8] == 0) continue;
            for (int bit = 0; bit < std::min(8, picture.width - x); ++bit)
                if ((glow[x / 8] & (0x80 >> bit)) != 0) out[x + bit] = bright;
        }
    }
}

}  // namespace frontends
