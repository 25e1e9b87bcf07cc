/*
 * Paints a monitor into a square array of 32-bit pixels by plain arithmetic, with no SDL call.
 * Every shape ends in the canvas's one bounds-checked write and replaces what lies beneath it, so
 * the order of the calls decides what shows. Pixels that no shape reaches keep their initial zero,
 * whose alpha makes them transparent.
 */
#include "frontends/window/window_icon.hpp"

#include <cmath>
#include <cstddef>

#include "frontends/common/phosphor.hpp"

namespace frontends {

namespace {

// Full alpha goes in the top byte: {0x4A, 0x4A, 0x4E} becomes 0xFF4A4A4E.
constexpr std::uint32_t opaque(Colour colour)
{
    return 0xFF000000u | std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

struct Canvas {
    IconPixels pixels{};

    void put(int x, int y, std::uint32_t colour)
    {
        if (x >= 0 && x < icon_size && y >= 0 && y < icon_size) pixels[static_cast<std::size_t>(y * icon_size + x)] = colour;
    }
    // Both corners are included, so 20, 38 to 27, 41 covers 8 by 4 pixels.
    void fill(int left, int top, int right, int bottom, std::uint32_t colour)
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) put(x, y, colour);
    }
    void frame(int left, int top, int right, int bottom, std::uint32_t colour)
    {
        for (int x = left; x <= right; ++x) put(x, top, colour), put(x, bottom, colour);
        for (int y = top; y <= bottom; ++y) put(left, y, colour), put(right, y, colour);
    }
    // A circle as wide as tall, one pixel thick: every pixel whose centre lies within half a pixel of it.
    void circle(double centre_x, double centre_y, double radius, std::uint32_t colour)
    {
        for (int y = 0; y < icon_size; ++y)
            for (int x = 0; x < icon_size; ++x)
                if (std::abs(std::hypot(x + 0.5 - centre_x, y + 0.5 - centre_y) - radius) < 0.5) put(x, y, colour);
    }
};

}  // namespace

IconPixels draw_icon()
{
    const std::uint32_t case_colour = opaque({0x4A, 0x4A, 0x4E}), edge = opaque({0x8A, 0x8A, 0x90});
    const std::uint32_t screen = opaque(black), lit = opaque(green_phosphor);
    Canvas canvas;
    // The monitor: its case, a stand and a foot.
    canvas.fill(1, 3, 46, 37, case_colour);
    // Drawn after the fill, which would otherwise cover it.
    canvas.frame(1, 3, 46, 37, edge);
    canvas.fill(20, 38, 27, 41, case_colour);
    canvas.fill(12, 42, 35, 44, case_colour);
    canvas.frame(12, 42, 35, 44, edge);
    // Its screen and the picture on it.
    canvas.fill(5, 7, 42, 33, screen);
    for (int inset = 0; inset < 9; inset += 3) canvas.frame(7 + inset, 9 + inset, 40 - inset, 31 - inset, lit);
    // The boxes' common middle: columns 7 to 40 reach from 7.0 to 41.0, half way 24, and rows 9 to
    // 31 likewise give 20.5.
    canvas.circle(24, 20.5, 3, lit);
    return canvas.pixels;
}

}  // namespace frontends
