#pragma once
// What the command line and the page may choose of how the window shows the
// picture, with their defaults, so that the choosers need no header of the
// window itself.
namespace frontends {

struct LayoutChoice {
    bool square_pixels = false;  // show pixels square instead of filling a 4:3 screen
    bool whole_numbers_only = false;
};

// The green P39 phosphor persists long. No figure for the monitor's decay
// could be cited, so this is a choice that looks right: a box moving at the
// card's 50 frames a second trails a fading edge of a few frames.
inline constexpr double p39_time_constant_ms = 40;

}  // namespace frontends
