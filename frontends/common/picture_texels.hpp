#pragma once
// The card's picture as 32-bit texels: black, the phosphor, and the
// phosphor's intense tint where the picture's intense plane says so.
#include <array>
#include <cstdint>

#include "frontends/common/phosphor.hpp"
#include "machine/picture.hpp"

namespace frontends {

std::uint32_t argb(Colour colour);
// A canvas's ImageData as a little-endian 32-bit word: red in the low byte.
std::uint32_t canvas_rgba(Colour colour);

// The three levels as texels of whatever 32-bit format the target has.
struct TexelColours {
    std::uint32_t dark = 0, lit = 0, bright = 0;
    bool operator==(const TexelColours&) const = default;
};

// ARGB8888 texels of `phosphor`'s levels.
TexelColours argb_colours(Colour phosphor);

class TexelExpander {
public:
    using Packing = std::uint32_t (*)(Colour colour);
    explicit TexelExpander(Packing pack = argb) : pack_(pack) {}

    // Writes `picture` in `phosphor`'s colours, packed so, into rows `pitch` bytes apart at `texels`.
    void expand(const machine::Picture& picture, Colour phosphor, void* texels, int pitch);
    // Writes row `y` of `picture` as `picture.width` texels at `out`.
    void expand_row(const machine::Picture& picture, int y, const TexelColours& colours, std::uint32_t* out);

private:
    Packing pack_;
    // A byte's eight pixels, dark or lit, for each of its 256 patterns.
    std::array<std::array<std::uint32_t, 8>, 256> expanded_{};
    std::uint32_t expanded_dark_ = 0, expanded_lit_ = 0;  // the colours `expanded_` holds
    bool filled_ = false;
};

}  // namespace frontends
