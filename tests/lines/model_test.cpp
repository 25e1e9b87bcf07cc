// draw_line and draw_circle against an independent pixel-by-pixel model
// (the lines' closed forms, the circles' integer steps) on thousands of
// random on-screen cases from a fixed starting value of the generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "lines/lines.hpp"
#include "shapes/circles.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/reference.hpp"

namespace {

// Compares the line and circle routines with reference models, write by write, on random shapes
// kept within the screen. Each case asks the model for its pixels, draws and erases the same
// shape, and expects the "or" writes followed by the "and" writes. One machine serves a whole
// test, so an erase that missed a pixel would show in the final count of lit ones.
constexpr std::uint32_t generator_start = 20240611;

TEST(LineModel, AgreesWithDrawAndEraseOnRandomLines)
{
    test_support::TracedMachine pc;
    // The standard fixes this generator's numbers but not how distributions use them, so another
    // standard library may produce other cases.
    std::mt19937 generator(generator_start);
    std::uniform_int_distribution<int> any_x(0, 719), any_y(0, 347), near(-12, 12);
    for (int i = 0; i < 4000; ++i) {
        int x1 = any_x(generator), y1 = any_y(generator), x2, y2;
        if (i % 2 == 0) {
            x2 = any_x(generator);
            y2 = any_y(generator);
        } else {  // short lines, where the rounding of each step shows most
            // Clamping keeps the second point on the screen; near an edge it shortens the line,
            // sometimes to a single point.
            x2 = std::clamp(x1 + near(generator), 0, 719);
            y2 = std::clamp(y1 + near(generator), 0, 347);
        }
        const auto expected = test_support::reference_line(x1, y1, x2, y2);
        pc.forget_events();
        draw_line(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1), static_cast<std::int16_t>(x2),
                  static_cast<std::int16_t>(y2));
        erase_line(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1), static_cast<std::int16_t>(x2),
                   static_cast<std::int16_t>(y2));
        auto wanted = test_support::writes(expected, "or");
        test_support::append(wanted, test_support::writes(expected, "and"));
        ASSERT_EQ(pc.events(), wanted) << x1 << "," << y1 << " to " << x2 << "," << y2;
        // Checks the model itself: its walk must end exactly on the second point.
        ASSERT_EQ(expected.back(), (test_support::Point{x2, y2}));
    }
    EXPECT_EQ(pc.lit_count(), 0u);
}

TEST(CircleModel, AgreesWithDrawAndEraseOnRandomCircles)
{
    test_support::TracedMachine pc;
    std::mt19937 generator(generator_start);
    std::uniform_real_distribution<double> any_aspect(0.0, 1.0);
    const double cycle_aspects[] = {0.333333, 0.666666, 0.999999};
    for (int i = 0; i < 2000; ++i) {
        // Every fourth circle takes a random aspect; the others index the three fixed ones with 0
        // to 2.
        const double aspect = i % 4 == 3 ? any_aspect(generator) : cycle_aspects[i % 4];
        const int r = std::uniform_int_distribution<int>(0, 120)(generator);
        const int reach_y = static_cast<int>(r * aspect);
        // The centre's range depends on the radius: with r = 120, xc runs from 120 to 599, so the
        // circle stays on the screen.
        const int xc = std::uniform_int_distribution<int>(r, 719 - r)(generator);
        const int yc = std::uniform_int_distribution<int>(reach_y, 347 - reach_y)(generator);
        // The routines take the aspect from this global, not as an argument, so it must be set
        // before both calls.
        circle_aspect = aspect;
        const auto expected = test_support::reference_circle(xc, yc, r, aspect);
        pc.forget_events();
        draw_circle(static_cast<std::int16_t>(xc), static_cast<std::int16_t>(yc), r);
        erase_circle(static_cast<std::int16_t>(xc), static_cast<std::int16_t>(yc), r);
        auto wanted = test_support::writes(expected, "or");
        test_support::append(wanted, test_support::writes(expected, "and"));
        ASSERT_EQ(pc.events(), wanted) << "(" << xc << ", " << yc << ") r " << r << " aspect " << aspect;
    }
    EXPECT_EQ(pc.lit_count(), 0u);
}

}  // namespace
