// One cycle of the scene script, checked against its trace: the pixel runs,
// the grid, the nested, moving and filled boxes and the circle sweep, each
// call in its place, expected writes taken from the independent model; the
// cycle leaves the page blank and circle_aspect at 0.666666.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/modes.hpp"
#include "driver/cycle.hpp"
#include "shapes/circles.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/reference.hpp"

namespace {

using test_support::append;
using test_support::point;
using test_support::reference_box;
using test_support::reference_circle;
using test_support::reference_line;
using test_support::writes;

std::vector<point> pixel_runs()
{
    std::vector<point> pixels;
    for (const int y : {173}) for (int x = 0; x < 720; ++x) pixels.push_back({x, y});
    for (int y = 0; y < 348; ++y) pixels.push_back({359, y});
    for (int x = 0; x < 720; ++x) pixels.push_back({x, 0});
    for (int y = 0; y < 348; ++y) pixels.push_back({0, y});
    for (int x = 0; x < 720; ++x) pixels.push_back({x, 347});
    for (int y = 0; y < 348; ++y) pixels.push_back({719, y});
    return pixels;
}

std::vector<point> line_grid()
{
    const int grid[12][4] = {{0, 0, 719, 0},     {0, 0, 0, 347},     {0, 347, 719, 347}, {719, 0, 719, 347},
                             {0, 173, 719, 173}, {359, 0, 359, 347}, {0, 87, 719, 87},   {0, 260, 719, 260},
                             {180, 0, 180, 347}, {539, 0, 539, 347}, {0, 0, 719, 347},   {0, 347, 719, 0}};
    std::vector<point> pixels;
    for (const auto& l : grid) {
        const auto line = reference_line(l[0], l[1], l[2], l[3]);
        pixels.insert(pixels.end(), line.begin(), line.end());
    }
    return pixels;
}

struct call_counts {
    int nested_draws = 0, nested_erases = 0, standing_nested = 0;
    int across = 0, filled = 0, to_middle = 0;
    int circle_draws = 0, circle_erases = 0;
};

void nested_boxes(std::vector<std::string>& events, const char* kind, int& calls)
{
    for (int k = 0; 174 + 6 * k < 348; ++k) {
        append(events, writes(reference_box(360 - 12 * k, 174 - 6 * k, 360 + 12 * k, 174 + 6 * k), kind));
        ++calls;
    }
}

void moving_boxes(std::vector<std::string>& events, int bound, int& positions)
{
    for (int x1 = 0; x1 + 40 < bound; x1 += 5) {
        append(events, writes(reference_box(x1, 154, x1 + 40, 194), "or"));
        events.push_back("wait 012c");
        append(events, writes(reference_box(x1, 154, x1 + 40, 194), "and"));
        ++positions;
    }
}

void filled_boxes(std::vector<std::string>& events, int& positions)
{
    for (int x1 = 0; x1 + 15 < 719; x1 += 10) {
        for (int x = x1; x <= x1 + 15; ++x) append(events, writes(reference_line(x, 170, x, 178), "or"));
        events.push_back("wait 00fa");
        append(events, writes(reference_box(x1, 170, x1 + 15, 178), "and"));
        for (int x = x1 + 1; x <= x1 + 14; ++x) append(events, writes(reference_line(x, 171, x, 177), "and"));
        ++positions;
    }
}

void circle_sweep(std::vector<std::string>& events, call_counts& counts)
{
    for (const double aspect : {0.333333, 0.666666, 0.999999}) {
        for (int r = 0; r < 121; r += 30) {
            append(events, writes(reference_circle(360, 174, r, aspect), "or"));
            append(events, writes(reference_circle(360, 174, r, aspect), "and"));
            ++counts.circle_draws, ++counts.circle_erases;
        }
        for (int r = 0; r < 121; r += 20, ++counts.circle_draws)
            append(events, writes(reference_circle(360, 174, r, aspect), "or"));
        for (int r = 0; r < 121; r += 20, ++counts.circle_erases)
            append(events, writes(reference_circle(360, 174, r, aspect), "and"));
    }
}

class Cycle : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pc_ = new test_support::traced_machine;
        graphics_mode();
        pc_->forget_events();
        circle_aspect = 5.0;  // the sweep sets its own starting value
        run_cycle();
        events_ = new std::vector<std::string>(pc_->events());
    }
    static void TearDownTestSuite()
    {
        delete events_;
        delete pc_;
    }

    // The events between the n-th and the (n+1)-th standard pause.
    static std::vector<std::string> after_delay(int n)
    {
        std::vector<std::size_t> delays;
        for (std::size_t i = 0; i < events_->size(); ++i)
            if ((*events_)[i] == "wait 3fff") delays.push_back(i);
        EXPECT_EQ(delays.size(), 14u) << "the opening pause and one after each of scenes 1 to 13";
        return {events_->begin() + static_cast<long>(delays.at(static_cast<std::size_t>(n))) + 1,
                events_->begin() + static_cast<long>(delays.at(static_cast<std::size_t>(n) + 1))};
    }

    static test_support::traced_machine* pc_;
    static std::vector<std::string>* events_;
};

test_support::traced_machine* Cycle::pc_ = nullptr;
std::vector<std::string>* Cycle::events_ = nullptr;

TEST_F(Cycle, OpensWithAPauseAndSetsThenClearsTheSixPixelRuns)
{
    EXPECT_EQ(events_->front(), "wait 3fff");
    const auto runs = pixel_runs();
    EXPECT_EQ(runs.size(), 3204u);
    EXPECT_EQ(after_delay(0), writes(runs, "or"));
    EXPECT_EQ(after_delay(1), writes(runs, "and"));
}

TEST_F(Cycle, DrawsAndErasesTheGridThenFramesTheScreenAndClearsIt)
{
    EXPECT_EQ(after_delay(2), writes(line_grid(), "or"));
    EXPECT_EQ(after_delay(3), writes(line_grid(), "and"));
    EXPECT_EQ(after_delay(4), writes(reference_box(0, 0, 719, 347), "or"));
    EXPECT_EQ(after_delay(5), std::vector<std::string>{"zero 0000 4000"});
}

TEST_F(Cycle, ResetsTheCardTwiceAmongTheCornerBoxScenes)
{
    const auto scene10 = after_delay(9);
    ASSERT_FALSE(scene10.empty());
    EXPECT_EQ(scene10.front(), "out 3bf 03");
    EXPECT_EQ(scene10.back(), "out 3b8 aa");
    EXPECT_EQ(std::count(events_->begin(), events_->end(), "out 3b8 aa"), 2);
}

TEST_F(Cycle, SweepsBoxesAndCirclesInScriptOrderAfterTheSecondReset)
{
    const auto reset = std::find(events_->rbegin(), events_->rend(), "out 3b8 aa").base();
    const std::vector<std::string> tail(reset, events_->end());

    call_counts counts;
    std::vector<std::string> expected;
    for (int pass = 0; pass < 3; ++pass) {
        nested_boxes(expected, "or", counts.nested_draws);
        nested_boxes(expected, "and", counts.nested_erases);
    }
    moving_boxes(expected, 719, counts.across);
    filled_boxes(expected, counts.filled);
    moving_boxes(expected, 380, counts.to_middle);
    nested_boxes(expected, "or", counts.standing_nested);
    expected.push_back("zero 0000 4000");
    circle_sweep(expected, counts);

    EXPECT_EQ(counts.nested_draws, 87);
    EXPECT_EQ(counts.nested_erases, 87);
    EXPECT_EQ(counts.across, 136);
    EXPECT_EQ(counts.filled, 71);
    EXPECT_EQ(counts.to_middle, 68);
    EXPECT_EQ(counts.standing_nested, 29);
    EXPECT_EQ(counts.circle_draws, 36);
    EXPECT_EQ(counts.circle_erases, 36);
    ASSERT_EQ(tail.size(), expected.size());
    const auto mismatch = std::mismatch(tail.begin(), tail.end(), expected.begin());
    EXPECT_TRUE(mismatch.first == tail.end()) << "event " << (mismatch.first - tail.begin()) << ": " << *mismatch.first
                                              << " instead of " << *mismatch.second;
}

TEST_F(Cycle, EndsOnABlankPageWithTheStartingAspect)
{
    EXPECT_EQ(pc_->lit_count(), 0u);
    const std::uint8_t* page = pc_->card().memory() + machine::Card::page_size;
    EXPECT_TRUE(std::all_of(page, page + machine::Card::page_size, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(circle_aspect, 0.666666);
}

}  // namespace
