// Circles pixel for pixel: the radius-10 worked example at both aspects, the
// first writes around the screen's centre, the extents, and the aspects the
// cycle uses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "shapes/circles.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/reference.hpp"

namespace {

using test_support::Point;
using PixelSet = std::set<std::pair<int, int>>;

PixelSet lit_pixels(test_support::TracedMachine& pc)
{
    PixelSet lit;
    for (int y = 0; y < test_support::screen_height; ++y)
        for (int x = 0; x < test_support::screen_width; ++x)
            if (pc.lit(x, y)) lit.insert({x, y});
    return lit;
}

// A quadrant's offsets (dx right, dy down) and their mirror images.
PixelSet mirrored(int xc, int yc, const std::vector<std::pair<int, int>>& quadrant)
{
    PixelSet pixels;
    for (const auto& [dx, dy] : quadrant)
        for (const int sx : {1, -1})
            for (const int sy : {1, -1}) pixels.insert({xc + sx * dx, yc + sy * dy});
    return pixels;
}

TEST(CircleAspect, StartsAsTheDoubleNearestPointSixSixSixSixSixSix)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &initial_circle_aspect, sizeof bits);
    EXPECT_EQ(bits, 0x3FE55553EF6B5D46u);
}

TEST(DrawCircle, RadiusTenAtBothAspects)
{
    struct Example { double aspect; std::vector<std::pair<int, int>> quadrant; std::size_t distinct; };
    const Example examples[] = {
        {0.666666, {{0, 6}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 4}, {8, 3}, {9, 2}, {9, 1}, {9, 0}, {10, 0}}, 46},
        {1.0, {{0, 10}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 8}, {6, 8}, {7, 7}, {8, 6}, {8, 5}, {9, 4}, {9, 3}, {9, 2},
               {9, 1}, {10, 0}}, 56},
    };
    for (const auto& e : examples) {
        test_support::TracedMachine pc;
        circle_aspect = e.aspect;
        draw_circle(100, 100, 10);
        EXPECT_EQ(pc.events().size(), 64u);
        const auto lit = lit_pixels(pc);
        EXPECT_EQ(lit, mirrored(100, 100, e.quadrant)) << e.aspect;
        EXPECT_EQ(lit.size(), e.distinct);
        erase_circle(100, 100, 10);
        EXPECT_EQ(pc.lit_count(), 0u);
    }
}

TEST(DrawCircle, WritesItsFirstSixteenPixelsAroundTheCentreInOrder)
{
    test_support::TracedMachine pc;
    draw_circle(360, 174, 10);
    const std::vector<Point> first = {{360, 180}, {360, 180}, {360, 168}, {360, 168}, {370, 174}, {350, 174},
                                      {370, 174}, {350, 174}, {361, 179}, {359, 179}, {361, 169}, {359, 169},
                                      {369, 174}, {351, 174}, {369, 174}, {351, 174}};
    const auto events = pc.events();
    const auto wanted = test_support::writes(first, "or");
    ASSERT_GE(events.size(), wanted.size());
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 16), wanted);
}

TEST(DrawCircle, FallsShortOfEveryRowAtPointNineNineNineNineNineNine)
{
    test_support::TracedMachine pc;
    circle_aspect = 0.999999;
    draw_circle(360, 174, 10);
    const auto lit = lit_pixels(pc);
    int top = 999, bottom = -1, left = 999, right = -1;
    for (const auto& [x, y] : lit) {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
    }
    EXPECT_EQ(top, 174 - 9);
    EXPECT_EQ(bottom, 174 + 9);
    EXPECT_EQ(left, 350);
    EXPECT_EQ(right, 370);
    // sy = s - 1 and iy = i - 1: the step i = 1 puts its axis pair on the centre row.
    EXPECT_TRUE(lit.count({361, 174 + 8}));
    EXPECT_TRUE(lit.count({369, 174}));
}

TEST(DrawCircle, SmallRadii)
{
    struct SmallCircle { int r; double aspect; PixelSet pixels; };
    const SmallCircle cases[] = {
        {0, 0.666666, {{50, 60}}},
        {0, 1.0, {{50, 60}}},
        {1, 0.666666, {{49, 60}, {50, 60}, {51, 60}}},
        {1, 1.0, {{50, 59}, {50, 61}, {49, 60}, {51, 60}}},
    };
    for (const auto& c : cases) {
        test_support::TracedMachine pc;
        circle_aspect = c.aspect;
        draw_circle(50, 60, c.r);
        EXPECT_EQ(pc.events().size(), 8u) << "r " << c.r << " aspect " << c.aspect;
        EXPECT_EQ(lit_pixels(pc), c.pixels) << "r " << c.r << " aspect " << c.aspect;
    }
}

TEST(DrawCircle, RadiusOneHundredTwentySpansItsExtents)
{
    test_support::TracedMachine pc;
    draw_circle(360, 174, 120);
    EXPECT_EQ(pc.events().size(), 728u);
    const auto lit = lit_pixels(pc);
    EXPECT_EQ(lit.begin()->first, 240);
    EXPECT_EQ(lit.rbegin()->first, 480);
    int top = 999, bottom = -1;
    for (const auto& [x, y] : lit) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_EQ(top, 95);
    EXPECT_EQ(bottom, 253);
}

TEST(DrawCircle, FlattensToTheCentreRowAtAspectZero)
{
    test_support::TracedMachine pc;
    circle_aspect = 0.0;
    draw_circle(300, 100, 40);
    PixelSet segment;
    for (int x = 260; x <= 340; ++x) segment.insert({x, 100});
    EXPECT_EQ(lit_pixels(pc), segment);
}

TEST(EraseCircle, ClearsWhatTheSameCircleDrewEvenOverOtherFigures)
{
    test_support::TracedMachine pc;
    draw_circle(360, 174, 60);
    const auto first = lit_pixels(pc);
    draw_circle(360, 174, 60);  // twice over the same pixels
    erase_circle(360, 174, 60);
    EXPECT_EQ(pc.lit_count(), 0u);

    draw_circle(360, 174, 60);
    circle_aspect = 0.333333;
    erase_circle(360, 174, 60);  // another aspect clears other pixels
    const auto left = lit_pixels(pc);
    EXPECT_FALSE(left.empty());
    EXPECT_LT(left.size(), first.size());
}

// Past 8000h steps the counter is still taken as unsigned: step i's fifth
// write lands on row yc + floor(i x aspect), not on a row from a negative i.
TEST(DrawCircle, ScalesTheStepCounterAsUnsignedPastHalfItsRange)
{
    test_support::TracedMachine pc;
    circle_aspect = 0.5;
    draw_circle(0, 0, 50000);  // 37,501 steps
    const auto events = test_support::page_events(pc.events());
    ASSERT_EQ(events.size(), 8u * 37501);
    constexpr unsigned step = 36000, row = step / 2;
    // s = floor(sqrt(50000^2 - 36000^2)) = 34698 does not fit 16 bits and
    // becomes 8000h, so the pixel's x is the pattern 8000h: byte 1000h, mask 80h.
    const unsigned offset = ((row & 3) * 0x2000 + (row >> 2) * 90 + (0x8000 >> 3)) & 0xFFFF;
    char expected[16];
    std::snprintf(expected, sizeof expected, "or %04x 80", offset);
    EXPECT_EQ(events[8 * step + 4], expected);
}

}  // namespace
