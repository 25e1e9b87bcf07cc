// Lines walked from their first point: the worked traces with offsets and
// masks, runs across banks and bytes, reverse lines as point reflections,
// erasing, and the cursor left at the first point.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "display/pixels.hpp"
#include "lines/lines.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/reference.hpp"

namespace {

using test_support::Point;

// Draws and erases lines on a traced machine and compares the recorded memory writes, in order,
// with lists worked out beforehand: "or" events for drawing, "and" events for erasing. Where only
// the shape matters, lit_pixels reads the screen back as a set instead. Each test builds its
// TracedMachine before drawing, and the last one also reads the cursor and state globals that the
// line routines leave behind.
struct LineExample {
    int x1, y1, x2, y2;
    std::vector<Point> pixels;
};

// The pixels stand in the order they are walked, and the two directions of a line differ: 0,0 to
// 5,2 lights (1, 1), while 5,2 to 0,0 lights (1, 0). A line of no length is one pixel, written
// once.
const LineExample worked_examples[] = {
    {0, 0, 5, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 2}}},
    {5, 2, 0, 0, {{5, 2}, {4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
    {0, 0, 2, 5, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
    {2, 5, 0, 0, {{2, 5}, {1, 4}, {1, 3}, {1, 2}, {0, 1}, {0, 0}}},
    {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {5, 7, 0, 9, {{5, 7}, {4, 8}, {3, 8}, {2, 9}, {1, 9}, {0, 9}}},
    {10, 10, 10, 10, {{10, 10}}},
};

void draw(const LineExample& l) { draw_line(static_cast<std::int16_t>(l.x1), static_cast<std::int16_t>(l.y1),
                                             static_cast<std::int16_t>(l.x2), static_cast<std::int16_t>(l.y2)); }
void erase(const LineExample& l) { erase_line(static_cast<std::int16_t>(l.x1), static_cast<std::int16_t>(l.y1),
                                               static_cast<std::int16_t>(l.x2), static_cast<std::int16_t>(l.y2)); }

TEST(Lines, WriteTheWorkedExamplesInOrderWhenDrawnAndErased)
{
    for (const auto& example : worked_examples) {
        SCOPED_TRACE(testing::Message() << example.x1 << "," << example.y1 << " to " << example.x2 << "," << example.y2);
        test_support::TracedMachine pc;
        draw(example);
        EXPECT_EQ(pc.events(), test_support::writes(example.pixels, "or"));
        // Forgets only the record, not the screen, so the next comparison sees just the erase's
        // writes while the drawn pixels are still there to be cleared.
        pc.forget_events();
        erase(example);
        EXPECT_EQ(pc.events(), test_support::writes(example.pixels, "and"));
        EXPECT_EQ(pc.lit_count(), 0u);
    }
}

TEST(Lines, FollowTheWorkedTracesByteAndBit)
{
    struct TracedLine { int x1, y1, x2, y2; std::vector<std::string> events; };
    // An event is the operation, the offset and the bit mask, both in hex. For (10, 10), 10 mod 4
    // = 2 picks the bank at 4000h, 10 div 4 = 2 rows of 90 add B4h and 10 div 8 = 1 adds a byte,
    // giving 40B5h; 10 mod 8 = 2 shifts 80h to 20h.
    const TracedLine traces[] = {
        {0, 0, 5, 2, {"or 0000 80", "or 2000 40", "or 2000 20", "or 4000 10", "or 4000 08", "or 4000 04"}},
        // The fourth step goes down out of bank 3: 8000h loses bit 15 and gains 90.
        {0, 0, 2, 5, {"or 0000 80", "or 2000 40", "or 4000 40", "or 6000 40", "or 005a 20", "or 205a 20"}},
        {100, 2, 100, 5, {"or 400c 08", "or 600c 08", "or 0066 08", "or 2066 08"}},
        {100, 5, 100, 2, {"or 2066 08", "or 0066 08", "or 600c 08", "or 400c 08"}},
        {6, 0, 9, 0, {"or 0000 02", "or 0000 01", "or 0001 80", "or 0001 40"}},
        {9, 0, 6, 0, {"or 0001 40", "or 0001 80", "or 0000 01", "or 0000 02"}},
        {10, 10, 10, 10, {"or 40b5 20"}},
    };
    for (const auto& t : traces) {
        test_support::TracedMachine pc;
        draw_line(static_cast<std::int16_t>(t.x1), static_cast<std::int16_t>(t.y1), static_cast<std::int16_t>(t.x2),
                  static_cast<std::int16_t>(t.y2));
        EXPECT_EQ(pc.events(), t.events) << t.x1 << "," << t.y1 << " to " << t.x2 << "," << t.y2;
    }
}

TEST(Lines, CoverWholeEdgesAndDiagonalsEndsIncluded)
{
    struct Span { int x1, y1, x2, y2; std::size_t pixels; std::vector<Point> first, last; };
    // The pixel count is the longer extent plus one, as both ends are included: 719 + 1 = 720 and
    // 347 + 1 = 348.
    const Span spans[] = {
        {0, 0, 719, 0, 720, {{0, 0}, {1, 0}}, {{718, 0}, {719, 0}}},
        {0, 0, 0, 347, 348, {{0, 0}, {0, 1}}, {{0, 346}, {0, 347}}},
        {0, 0, 719, 347, 720, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}, {{718, 347}, {719, 347}}},
        {0, 347, 719, 0, 720, {{0, 347}, {1, 346}, {2, 346}, {3, 345}}, {{718, 0}, {719, 0}}},
    };
    for (const auto& s : spans) {
        SCOPED_TRACE(testing::Message() << s.x1 << "," << s.y1 << " to " << s.x2 << "," << s.y2);
        test_support::TracedMachine pc;
        draw_line(static_cast<std::int16_t>(s.x1), static_cast<std::int16_t>(s.y1), static_cast<std::int16_t>(s.x2),
                  static_cast<std::int16_t>(s.y2));
        const auto events = pc.events();
        // This must stop the test on a mismatch, because the std::equal calls below would read
        // past the end of a shorter list.
        ASSERT_EQ(events.size(), s.pixels);
        const auto first = test_support::writes(s.first, "or"), last = test_support::writes(s.last, "or");
        EXPECT_TRUE(std::equal(first.begin(), first.end(), events.begin()));
        EXPECT_TRUE(std::equal(last.begin(), last.end(), events.end() - static_cast<long>(last.size())));
        // As many lit pixels as writes means that no pixel was written twice.
        EXPECT_EQ(pc.lit_count(), s.pixels);
    }
}

// Collects what is lit now, whoever lit it, so a screen not cleared between two drawings gives
// their union.
std::set<std::pair<int, int>> lit_pixels(test_support::TracedMachine& pc)
{
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < test_support::screen_height; ++y)
        for (int x = 0; x < test_support::screen_width; ++x)
            if (pc.lit(x, y)) lit.insert({x, y});
    return lit;
}

TEST(Lines, DrawnBackwardsGiveThePointReflectionOfTheForwardPattern)
{
    struct LinePair { int x1, y1, x2, y2; std::size_t shared; };
    // `shared` counts the pixels common to both directions. Zero means the count is not checked:
    // both directions contain both ends, so it is never a real count here.
    const LinePair lines[] = {{0, 0, 5, 2, 2}, {0, 0, 2, 5, 4}, {0, 0, 719, 347, 2}, {30, 200, 400, 20, 0}};
    for (const auto& l : lines) {
        SCOPED_TRACE(testing::Message() << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2);
        test_support::TracedMachine pc;
        draw_line(static_cast<std::int16_t>(l.x1), static_cast<std::int16_t>(l.y1), static_cast<std::int16_t>(l.x2),
                  static_cast<std::int16_t>(l.y2));
        const auto forward = lit_pixels(pc);
        // Clears page 1, where the line was drawn; otherwise the forward pixels would still be lit
        // and be taken for backward ones.
        std::fill_n(pc.card().memory() + machine::Card::page_size, machine::Card::page_size, std::uint8_t{0});
        draw_line(static_cast<std::int16_t>(l.x2), static_cast<std::int16_t>(l.y2), static_cast<std::int16_t>(l.x1),
                  static_cast<std::int16_t>(l.y1));
        const auto backward = lit_pixels(pc);
        std::set<std::pair<int, int>> reflected;
        // Reflects through the line's midpoint: for 0,0 to 5,2 the pixel (1, 1) goes to (4, 1),
        // which the backward walk does light.
        for (const auto& [x, y] : forward) reflected.insert({l.x1 + l.x2 - x, l.y1 + l.y2 - y});
        EXPECT_EQ(backward, reflected);
        std::size_t shared = 0;
        for (const auto& p : forward) shared += backward.count(p);
        if (l.shared != 0) {
            EXPECT_EQ(shared, l.shared);
        }
    }
}

TEST(EraseLine, ClearsTheDrawnLineOnlyWhenGivenTheSameOrder)
{
    test_support::TracedMachine pc;
    draw_line(0, 0, 5, 2);
    erase_line(0, 0, 5, 2);
    EXPECT_EQ(pc.lit_count(), 0u);

    draw_line(0, 0, 5, 2);
    // The backward walk meets the forward one only at the two ends, so the four pixels between
    // them stay lit.
    erase_line(5, 2, 0, 0);
    EXPECT_EQ(lit_pixels(pc), (std::set<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 2}, {4, 2}}));
}

TEST(EraseLine, LeavesDarkPixelsDarkAndOthersAlone)
{
    test_support::TracedMachine pc;
    set_pixel(3, 0);
    set_pixel(6, 1);
    erase_line(0, 1, 5, 1);  // its own pixels are dark; (6, 1) shares their byte
    // The erased pixels were dark to begin with, so an erase that flipped bits instead of clearing
    // them would light them here.
    EXPECT_EQ(lit_pixels(pc), (std::set<std::pair<int, int>>{{3, 0}, {6, 1}}));
}

TEST(Lines, LeaveTheCursorAtTheFirstPointAndRecordTheirState)
{
    test_support::TracedMachine pc;
    draw_line(100, 50, 20, 30);
    EXPECT_EQ(pixel_x, 100);
    // 50 mod 4 = 2 gives 4000h, 50 div 4 = 12 rows of 90 add 438h and 100 div 8 = 12 adds 0Ch: the
    // first point's byte, although the walk ended at (20, 30).
    EXPECT_EQ(pixel_offset, 0x4444);
    EXPECT_EQ(pixel_mask, 0x08);
    EXPECT_EQ(draw_state.start_x, 100);
    EXPECT_EQ(draw_state.start_y, 50);
    EXPECT_EQ(draw_state.step_x, -1);
    EXPECT_EQ(draw_state.step_y, -1);

    // A run writes the start but not the steps; the erase state is its own.
    erase_line(7, 9, 7, 1);
    EXPECT_EQ(erase_state.start_x, 7);
    EXPECT_EQ(erase_state.start_y, 9);
    // These are the values from before the call, so the erase steps must be zero when this test
    // begins.
    EXPECT_EQ(erase_state.step_x, 0);
    EXPECT_EQ(erase_state.step_y, 0);
    EXPECT_EQ(draw_state.start_x, 100);
    EXPECT_EQ(pixel_offset, 0x2000 + 2 * 90 + 0);
    EXPECT_EQ(pixel_mask, 0x01);
}

}  // namespace
