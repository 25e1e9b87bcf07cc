#pragma once
// The card's picture as 32-bit texels: black, the phosphor, and the
// phosphor's intense tint where the picture's intense plane says so.
#include <array>
#include <cstdint>

#include "frontends/common/phosphor.hpp"
#include "machine/picture.hpp"

namespace frontends {

// SDL's ARGB8888.
std::uint32_t argb(Colour colour);
// A canvas's bytes R, G, B, A as a word of little-endian memory.
std::uint32_t canvas_rgba(Colour colour);

class TexelExpander {
public:
    using Packing = std::uint32_t (*)(Colour colour);
    explicit TexelExpander(Packing pack = argb) : pack_(pack) {}

    // Writes `picture` in `phosphor`'s colours into rows `pitch` bytes apart at `texels`.
    void expand(const machine::Picture& picture, Colour phosphor, void* texels, int pitch);

private:
    Packing pack_;
    // A byte's eight pixels, black or the phosphor, for each of its 256 patterns.
    std::array<std::array<std::uint32_t, 8>, 256> expanded_{};
    std::uint32_t expanded_lit_ = 0;  // the lit colour `expanded_` holds
};

}  // namespace frontends
