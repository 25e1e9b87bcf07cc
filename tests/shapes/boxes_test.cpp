// Box outlines, interiors, fills and hatches as sequences of line calls:
// which lines, in which order, and what is left on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "shapes/boxes.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/reference.hpp"

namespace {

using test_support::Point;
using Segment = std::array<int, 4>;

// The trace that the given line calls write, in order.
std::vector<std::string> lines_written(const std::vector<Segment>& segments, const char* kind)
{
    // Pixels shared by two segments are listed once for each segment, since nothing is merged: the
    // trace records writes, not the resulting picture. `kind` is "or" for lighting and "and" for
    // clearing.
    std::vector<std::string> events;
    for (const auto& [x1, y1, x2, y2] : segments)
        test_support::append(events, test_support::writes(test_support::reference_line(x1, y1, x2, y2), kind));
    return events;
}

using box_routine = void (*)(std::int16_t, std::int16_t, std::int16_t, std::int16_t);
// Lets the tables keep coordinates as plain int and passes either a drawing or an erasing routine
// through the same path. The casts narrow silently, so table values must fit 16 bits.
void call(box_routine routine, int x1, int y1, int x2, int y2)
{
    routine(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1), static_cast<std::int16_t>(x2),
            static_cast<std::int16_t>(y2));
}

// Stores straight into the card's memory, past the traced drawing routines, so the event list
// stays empty and a test can still compare it whole afterwards. The fill starts one page in, on
// the page the line routines draw to.
void light_whole_page(test_support::TracedMachine& pc)
{
    std::fill_n(pc.card().memory() + machine::Card::page_size, machine::Card::page_size, std::uint8_t{0xFF});
}

TEST(DrawBox, DrawsTheFourEdgesInOrderAndEraseBoxRetracesThem)
{
    struct Corners { int x1, y1, x2, y2; };
    // Corners in order, both axes reversed, and the full screen. Reversed corners are not sorted:
    // for 30,25 to 10,20 the first edge runs leftwards along row 25.
    for (const auto& c : {Corners{10, 20, 30, 25}, Corners{30, 25, 10, 20}, Corners{0, 0, 719, 347}}) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
        test_support::TracedMachine pc;
        const std::vector<Segment> edges = {
            {c.x1, c.y1, c.x2, c.y1}, {c.x1, c.y1, c.x1, c.y2}, {c.x2, c.y1, c.x2, c.y2}, {c.x2, c.y2, c.x1, c.y2}};
        call(draw_box, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(pc.events(), lines_written(edges, "or"));
        // Each corner pixel belongs to two edges, so it is written twice but lit once, hence the 4
        // taken off. For 10,20 to 30,25 the width is 21 and the height 6, giving 42 + 12 - 4 = 50
        // pixels.
        const int width = std::abs(c.x2 - c.x1) + 1, height = std::abs(c.y2 - c.y1) + 1;
        EXPECT_EQ(pc.lit_count(), static_cast<std::size_t>(2 * width + 2 * height - 4));
        // Without this the erase comparison would also see the "or" events of the drawing.
        pc.forget_events();
        call(erase_box, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(pc.events(), lines_written(edges, "and"));
        EXPECT_EQ(pc.lit_count(), 0u);
    }
}

TEST(DrawBox, OfASinglePointWritesThatPixelFourTimes)
{
    test_support::TracedMachine pc;
    draw_box(360, 174, 360, 174);
    // All four edges shrink to the same one-pixel line, so a single event string repeated four
    // times is the whole trace.
    const std::string pixel = test_support::writes({{360, 174}}, "or")[0];
    EXPECT_EQ(pc.events(), std::vector<std::string>(4, pixel));
    EXPECT_EQ(pc.lit_count(), 1u);
    erase_box(360, 174, 360, 174);
    EXPECT_EQ(pc.lit_count(), 0u);
}

TEST(ClearBoxInterior, ClearsColumnByColumnAndLeavesTheOutline)
{
    // The same box from opposite corners must give the same trace: columns 1 to 179 left to right,
    // each from row 1 down to row 86, so here both axes are put in order.
    for (const auto& corners : {Segment{0, 0, 180, 87}, Segment{180, 87, 0, 0}}) {
        test_support::TracedMachine pc;
        // Clearing shows only on lit pixels; on a dark page the check below could not tell the
        // interior from the outline.
        light_whole_page(pc);
        call(clear_box_interior, corners[0], corners[1], corners[2], corners[3]);
        std::vector<Segment> columns;
        for (int x = 1; x <= 179; ++x) columns.push_back({x, 1, x, 86});
        EXPECT_EQ(pc.events(), lines_written(columns, "and"));
        for (int y = 0; y < test_support::screen_height; ++y)
            for (int x = 0; x < test_support::screen_width; ++x) {
                const bool inside = x > 0 && x < 180 && y > 0 && y < 87;
                // ASSERT stops at the first wrong pixel, where EXPECT could report a failure for
                // nearly every pixel on the screen.
                ASSERT_EQ(pc.lit(x, y), !inside) << x << "," << y;
            }
    }
}

TEST(ClearBoxInterior, ClearsNothingWhenThereIsNoInterior)
{
    // Too narrow: no column between the sides. Too flat: the column lines
    // would run upward over the outline's rows, so none is drawn.
    const Segment boxes[] = {{10, 10, 11, 50}, {10, 10, 10, 50}, {10, 10, 50, 11}, {50, 11, 10, 10}, {10, 10, 50, 10}};
    for (const auto& b : boxes) {
        test_support::TracedMachine pc;
        light_whole_page(pc);
        call(clear_box_interior, b[0], b[1], b[2], b[3]);
        EXPECT_TRUE(pc.events().empty()) << b[0] << "," << b[1] << "," << b[2] << "," << b[3];
    }
    // This page starts dark, so the check rests on the trace: clearing an unlit pixel is still a
    // write.
    test_support::TracedMachine pc;
    clear_box_interior(10, 10, 12, 12);  // the smallest interior: one pixel
    EXPECT_EQ(pc.events(), lines_written({{11, 11, 11, 11}}, "and"));
}

TEST(FillBox, DrawsEveryColumnFromYOneTowardsYTwo)
{
    struct FillCase { Segment corners; std::vector<Segment> columns; };
    // Columns always advance left to right, but y keeps the caller's direction: 8,20 to 5,10
    // starts at column 5 and runs each line up from row 20 to row 10.
    const FillCase fills[] = {
        {{5, 10, 8, 20}, {{5, 10, 5, 20}, {6, 10, 6, 20}, {7, 10, 7, 20}, {8, 10, 8, 20}}},
        {{8, 20, 5, 10}, {{5, 20, 5, 10}, {6, 20, 6, 10}, {7, 20, 7, 10}, {8, 20, 8, 10}}},
        {{7, 3, 7, 9}, {{7, 3, 7, 9}}},
        {{715, 0, 719, 0}, {{715, 0, 715, 0}, {716, 0, 716, 0}, {717, 0, 717, 0}, {718, 0, 718, 0}, {719, 0, 719, 0}}},
    };
    for (const auto& f : fills) {
        test_support::TracedMachine pc;
        call(fill_box, f.corners[0], f.corners[1], f.corners[2], f.corners[3]);
        EXPECT_EQ(pc.events(), lines_written(f.columns, "or")) << f.corners[0] << "," << f.corners[1];
        // Columns never overlap, so the lit count is the full area whichever corner comes first:
        // 5,10 to 8,20 gives 4 x 11 = 44.
        const int width = std::abs(f.corners[2] - f.corners[0]) + 1, height = std::abs(f.corners[3] - f.corners[1]) + 1;
        EXPECT_EQ(pc.lit_count(), static_cast<std::size_t>(width * height));
    }
}

TEST(HatchRows, DrawsEveryThirdRowThenTheLastRow)
{
    struct HatchCase { Segment corners; std::vector<int> rows; };
    std::vector<int> corner_rows;
    // 87 is a multiple of 3, so the loop already ends on it and the push below makes it appear
    // twice. With a last row of 10 the steps end at 9 and row 10 is added once.
    for (int y = 0; y <= 87; y += 3) corner_rows.push_back(y);
    corner_rows.push_back(87);
    const HatchCase hatches[] = {
        {{539, 0, 719, 87}, corner_rows},          // 30 rows, then row 87 again
        {{0, 0, 100, 10}, {0, 3, 6, 9, 10}},
        {{0, 10, 100, 0}, {0, 3, 6, 9, 10}},       // y put in order
        {{100, 5, 0, 5}, {5, 5}},                  // x kept: drawn leftwards
    };
    for (const auto& h : hatches) {
        test_support::TracedMachine pc;
        call(hatch_rows, h.corners[0], h.corners[1], h.corners[2], h.corners[3]);
        std::vector<Segment> lines;
        // Only y is sorted; x goes through as given, so 100,5 to 0,5 expects row 5 drawn twice
        // from x 100 to x 0.
        for (const int y : h.rows) lines.push_back({h.corners[0], y, h.corners[2], y});
        EXPECT_EQ(pc.events(), lines_written(lines, "or")) << h.corners[0] << "," << h.corners[1];
    }
    EXPECT_EQ(corner_rows.size(), 31u);
}

TEST(HatchColumns, DrawsEveryFourthColumnThenTheLastColumn)
{
    struct HatchCase { Segment corners; std::vector<int> columns; };
    std::vector<int> corner_columns;
    // 180 is 45 x 4, so the steps include the last column and the push below repeats it.
    for (int x = 0; x <= 180; x += 4) corner_columns.push_back(x);
    corner_columns.push_back(180);
    const HatchCase hatches[] = {
        {{0, 0, 180, 87}, corner_columns},         // 46 columns, then column 180 again
        {{10, 0, 0, 20}, {0, 4, 8, 10}},           // x put in order, y kept
        {{719, 347, 719, 260}, {719, 719}},
    };
    for (const auto& h : hatches) {
        test_support::TracedMachine pc;
        call(hatch_columns, h.corners[0], h.corners[1], h.corners[2], h.corners[3]);
        std::vector<Segment> lines;
        // The mirror of the row case: x is sorted and y keeps its direction, so 719,347 to 719,260
        // expects column 719 drawn twice, upwards.
        for (const int x : h.columns) lines.push_back({x, h.corners[1], x, h.corners[3]});
        EXPECT_EQ(pc.events(), lines_written(lines, "or")) << h.corners[0] << "," << h.corners[1];
    }
    // Checks the expected table itself: 46 stepped columns and the repeated last one.
    EXPECT_EQ(corner_columns.size(), 47u);
}

}  // namespace
