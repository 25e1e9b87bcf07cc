/*
 * Turns a picture's two bit planes into 32-bit texels, row by row. `expand` packs the level
 * colours once and hands each row to `expand_row`, which copies eight texels per byte from a
 * lookup table, then paints the intense pixels over them. The table outlives the call, so reusing
 * an expander with the same colours saves rebuilding it.
 */
#include "frontends/common/picture_texels.hpp"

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
    // Amber (FF, B0, 00) becomes 0xFF00B0FF here and 0xFFFFB000 in `argb`.
    return 0xFF000000u | std::uint32_t{colour.blue} << 16 | std::uint32_t{colour.green} << 8 | colour.red;
}

TexelColours argb_colours(Colour phosphor)
{
    return {argb(black), argb(phosphor), argb(level_colour(phosphor, machine::Level::intense))};
}

void TexelExpander::expand(const machine::Picture& picture, Colour phosphor, void* texels, int pitch)
{
    const TexelColours colours{pack_(black), pack_(phosphor), pack_(level_colour(phosphor, machine::Level::intense))};
    for (int y = 0; y < picture.height; ++y)
        expand_row(picture, y, colours,
                   reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) + static_cast<std::ptrdiff_t>(y) * pitch));
}

void TexelExpander::expand_row(const machine::Picture& picture, int y, const TexelColours& colours, std::uint32_t* out)
{
    // The bright colour is not in the table, so a change of it alone needs no refill.
    if (!filled_ || colours.lit != expanded_lit_ || colours.dark != expanded_dark_) {
        for (int pattern = 0; pattern < 256; ++pattern)
            for (int bit = 0; bit < 8; ++bit)
                expanded_[static_cast<std::size_t>(pattern)][static_cast<std::size_t>(bit)] =
                    (pattern & (0x80 >> bit)) != 0 ? colours.lit : colours.dark;
        expanded_dark_ = colours.dark;
        expanded_lit_ = colours.lit;
        filled_ = true;
    }
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * picture.stride;
    const std::uint8_t* bits = picture.bits.data() + row;
    for (int x = 0; x < picture.width; x += 8) {
        const int count = std::min(8, picture.width - x);
        // The last byte may be partial: at width 12 the second copy writes 4 texels, so nothing
        // lands past the row's width.
        std::memcpy(out + x, expanded_[bits[x / 8]].data(), static_cast<std::size_t>(count) * sizeof(std::uint32_t));
    }
    // Graphics mode never glows intense: such a row skips the second plane.
    const std::uint8_t* glow = picture.intense.data() + row;
    std::uint8_t any_intense = 0;
    for (int byte = 0; byte < picture.stride; ++byte) any_intense |= glow[byte];  // no early exit: it vectorises
    if (any_intense == 0) return;
    // Has to follow the copies, which would overwrite it. A set glow bit gives the bright colour
    // even where the first plane's bit is clear.
    for (int x = 0; x < picture.width; x += 8) {
        if (glow[x / 8] == 0) continue;
        for (int bit = 0; bit < std::min(8, picture.width - x); ++bit)
            if ((glow[x / 8] & (0x80 >> bit)) != 0) out[x + bit] = colours.bright;
    }
}

}  // namespace frontends
