#include "shapes/circles.hpp"

#include <cmath>
#include <cstring>
#include <cstdint>

#include "display/pixels.hpp"
#include "shapes/coprocessor.hpp"
#include "seam/pc.hpp"

double circle_aspect = initial_circle_aspect;

namespace {

constexpr double limit_fraction = 0.75;  // steps run to three quarters of the radius

std::int16_t add(std::int16_t a, std::int16_t b) { return static_cast<std::int16_t>(a + b); }
std::int16_t subtract(std::int16_t a, std::int16_t b) { return static_cast<std::int16_t>(a - b); }

// Bit for bit, NaNs and signed zeros as themselves; by memcpy, which the web
// build's standard library has where it lacks std::bit_cast.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <void (*plot)(pc::Page1Run&, std::int16_t, std::int16_t)>
void walk_circle(std::int16_t xc, std::int16_t yc, std::int32_t r)
{
    pc::Page1Run page;
    const auto limit = static_cast<std::uint16_t>(static_cast<std::int64_t>(static_cast<double>(r) * limit_fraction));
    const std::int32_t rr = static_cast<std::int32_t>(static_cast<std::uint32_t>(r) * static_cast<std::uint32_t>(r));
    Scaling scaled(circle_aspect);
    // The counter is wider than the limit, so that a limit of FFFFh still ends.
    for (std::uint32_t i = 0; i <= limit; ++i) {
        page.spend(pc::Work::circle_step);
        // Read afresh at every step; taken apart again only when it changed.
        if (!same_bits(circle_aspect, scaled.factor()))
            scaled = Scaling(circle_aspect);
        const auto step = static_cast<std::int16_t>(i);
        const auto d = static_cast<std::int32_t>(static_cast<std::uint32_t>(rr) - i * i);
        const std::int16_t s = truncate_root(std::sqrt(static_cast<double>(d)));
        const std::int16_t sy = scaled(s);
        plot(page, add(xc, step), add(yc, sy));
        plot(page, subtract(xc, step), add(yc, sy));
        plot(page, add(xc, step), subtract(yc, sy));
        plot(page, subtract(xc, step), subtract(yc, sy));
        const std::int16_t iy = scaled(static_cast<std::int32_t>(i));  // the counter is unsigned
        plot(page, add(xc, s), add(yc, iy));
        plot(page, subtract(xc, s), add(yc, iy));
        plot(page, add(xc, s), subtract(yc, iy));
        plot(page, subtract(xc, s), subtract(yc, iy));
    }
}

}  // namespace

void draw_circle(std::int16_t xc, std::int16_t yc, std::int32_t r) { walk_circle<set_pixel>(xc, yc, r); }

void erase_circle(std::int16_t xc, std::int16_t yc, std::int32_t r) { walk_circle<clear_pixel>(xc, yc, r); }
