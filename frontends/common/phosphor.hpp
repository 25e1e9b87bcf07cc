#pragma once
// The colour a lit pixel glows in: the monitor's phosphor. Dark pixels are
// black; intense text glows brighter than the normal level.
#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/picture.hpp"

namespace frontends {

struct Colour {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Colour&) const = default;
};

inline constexpr Colour black{0, 0, 0};
inline constexpr Colour green_phosphor{0x41, 0xFF, 0x00};
inline constexpr Colour amber_phosphor{0xFF, 0xB0, 0x00};
inline constexpr Colour white_phosphor{0xE8, 0xEC, 0xF0};

// The colour of a pixel at `level` under `phosphor`: black, the phosphor
// itself, or for intense each channel halfway from the phosphor to full.
Colour level_colour(Colour phosphor, machine::Level level);

// "green", "amber", "white", or six hexadecimal digits RRGGBB (an optional '#' before).
std::optional<Colour> parse_phosphor(std::string_view text);
// The next of the three named phosphors, for a hotkey that cycles them; a
// colour of the user's own goes to green.
Colour next_phosphor(Colour current);

}  // namespace frontends
