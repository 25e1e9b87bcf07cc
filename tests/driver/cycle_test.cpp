// One cycle of the scene script, scene by scene, against the independent
// model of tests/support/scene_script.hpp. The cycle runs once for all the
// tests here. Its trace, with the status reads of the frame waits left out
// (how many there are follows the emulated sync, not the script), is cut into
// the opening pause and the 22 scenes, and each scene is a test case of its
// own that checks:
// - its events against the model's, in order and in number: pixel writes,
//   page clears, graphics_mode's port writes and the pauses' counts;
// - the picture of page 1 after it: the trace's frame-buffer events from the
//   cycle's start to the scene's end, replayed onto a blank plain bitmap,
//   against the model's bitmap after the scene.
// Replaying the trace gives a picture after every scene from one run; the
// last check holds the replayed page against the card's own page 1, so the
// trace is known to be what the card did.
//
// Cutting the trace: the pauses cut the trace and the model's events into
// stretches. With as many pauses in both, stretch i of the trace answers
// stretch i of the model, and within a stretch a scene boundary is placed
// where the two agree from the stretch's start or from its end. So a fault
// fails the scene that holds it while the scenes after it still line up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "display/modes.hpp"
#include "driver/cycle.hpp"
#include "shapes/circles.hpp"
#include "tests/support/bitmap.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/scene_script.hpp"

namespace {

using test_support::Bitmap;
using test_support::Scene;

struct RecordedCycle {
    std::vector<std::string> events;       // status reads left out
    std::vector<std::uint8_t> final_page;  // page 1 as the card holds it at the end
    double final_aspect = 0;
};

RecordedCycle record_cycle()
{
    test_support::TracedMachine pc;
    graphics_mode();
    pc.forget_events();
    circle_aspect = 5.0;  // the sweep sets its own starting value
    run_cycle();

    RecordedCycle recorded;
    for (std::string& event : pc.events())
        if (!event.starts_with("in 3ba ")) recorded.events.push_back(std::move(event));
    const std::uint8_t* page = pc.card().memory() + machine::Card::page_size;
    recorded.final_page.assign(page, page + machine::Card::page_size);
    recorded.final_aspect = circle_aspect;
    return recorded;
}

std::vector<std::size_t> stretch_ends(const std::vector<std::string>& events)
{
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].starts_with("wait ")) ends.push_back(i + 1);
    ends.push_back(events.size());
    return ends;
}

// For each position between the model's events, the same position in the
// trace, where the cut described at the top of this file finds one.
std::vector<std::optional<std::size_t>> trace_positions(const std::vector<std::string>& model,
                                                        const std::vector<std::string>& trace)
{
    auto model_ends = stretch_ends(model), trace_ends = stretch_ends(trace);
    if (model_ends.size() != trace_ends.size()) model_ends = {model.size()}, trace_ends = {trace.size()};

    std::vector<std::optional<std::size_t>> positions(model.size() + 1);
    std::size_t model_start = 0, trace_start = 0;
    for (std::size_t s = 0; s < model_ends.size(); ++s) {
        const std::size_t model_end = model_ends[s], trace_end = trace_ends[s];
        const std::size_t shorter = std::min(model_end - model_start, trace_end - trace_start);
        std::size_t prefix = 0, suffix = 0;
        while (prefix < shorter && model[model_start + prefix] == trace[trace_start + prefix]) ++prefix;
        while (prefix + suffix < shorter && model[model_end - 1 - suffix] == trace[trace_end - 1 - suffix]) ++suffix;
        for (std::size_t p = model_start; p < model_end; ++p) {
            if (p - model_start <= prefix) positions[p] = trace_start + (p - model_start);
            else if (model_end - p <= suffix) positions[p] = trace_end - (model_end - p);
        }
        model_start = model_end, trace_start = trace_end;
    }
    positions.back() = trace.size();
    return positions;
}

// A part of the script (the opening pause or a scene) as the trace holds it.
struct PartInTrace {
    const Scene* model;
    std::optional<std::size_t> begin, end;
    std::optional<Bitmap> picture;  // replayed up to the part's end
};

// The model, the recorded cycle and the parts of one against the other.
struct CheckedCycle {
    test_support::ReferenceCycle model = test_support::reference_cycle();
    RecordedCycle recorded = record_cycle();
    std::vector<PartInTrace> parts;  // the opening pause, then scenes 1 to 22
    Bitmap final_picture;            // the whole trace replayed

    CheckedCycle()
    {
        std::vector<const Scene*> scenes = {&model.opening};
        for (const Scene& scene : model.scenes) scenes.push_back(&scene);
        std::vector<std::string> events;
        std::vector<std::size_t> ends;
        for (const Scene* scene : scenes) {
            test_support::append(events, scene->events);
            ends.push_back(events.size());
        }
        const auto positions = trace_positions(events, recorded.events);
        for (std::size_t k = 0; k < scenes.size(); ++k)
            parts.push_back({scenes[k], positions[k == 0 ? 0 : ends[k - 1]], positions[ends[k]], std::nullopt});

        std::vector<std::size_t> order;  // parts by where they end in the trace
        for (std::size_t k = 0; k < parts.size(); ++k)
            if (parts[k].end) order.push_back(k);
        std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return *parts[a].end < *parts[b].end; });
        std::size_t replayed = 0;
        for (const std::size_t k : order) {
            for (; replayed < *parts[k].end; ++replayed) apply_event(final_picture, recorded.events[replayed]);
            parts[k].picture = final_picture;
        }
        for (; replayed < recorded.events.size(); ++replayed) apply_event(final_picture, recorded.events[replayed]);
    }
};

const CheckedCycle& checked_cycle()
{
    static const CheckedCycle cycle;
    return cycle;
}

// Event i of a list (counted from 0; messages count from 1), or that there is none.
std::string quoted(const std::vector<std::string>& events, std::size_t i)
{
    return i < events.size() ? "`" + events[i] + "`" : "nothing";
}

testing::AssertionResult same_events(const std::string& label, const PartInTrace& part,
                                     const std::vector<std::string>& trace)
{
    const std::vector<std::string>& expected = part.model->events;
    if (part.begin && part.end) {
        const std::vector<std::string> actual(trace.begin() + static_cast<long>(*part.begin),
                                              trace.begin() + static_cast<long>(*part.end));
        if (actual == expected) return testing::AssertionSuccess();
        const auto i = static_cast<std::size_t>(
            std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first - actual.begin());
        return testing::AssertionFailure()
               << label << ": " << actual.size() << " events where the model has " << expected.size()
               << "; the first to differ is event " << i + 1 << ": " << quoted(actual, i) << " in the trace, "
               << quoted(expected, i) << " in the model";
    }
    if (part.begin) {
        std::size_t i = 0;
        while (i < expected.size() && *part.begin + i < trace.size() && trace[*part.begin + i] == expected[i]) ++i;
        return testing::AssertionFailure() << label << ": the trace leaves the model at event " << i + 1 << ": "
                                           << quoted(trace, *part.begin + i) << " in the trace, "
                                           << quoted(expected, i) << " in the model, and is not back in step by "
                                           << "the scene's end";
    }
    if (part.end) {
        std::size_t i = 0;
        while (i < expected.size() && i < *part.end && trace[*part.end - 1 - i] == expected[expected.size() - 1 - i])
            ++i;
        return testing::AssertionFailure() << label << ": the trace is in step with the model only over the last "
                                           << i << " events; before them it has "
                                           << quoted(trace, *part.end - 1 - i) << " where the model has "
                                           << quoted(expected, expected.size() - 1 - i);
    }
    return testing::AssertionFailure() << label << ": the trace is out of step with the model over the whole scene";
}

testing::AssertionResult same_picture(const std::string& label, const Bitmap& replayed, const Bitmap& expected,
                                      bool events_agree)
{
    const auto first = test_support::first_difference(replayed, expected);
    if (!first) return testing::AssertionSuccess();
    auto failure = testing::AssertionFailure();
    failure << label << ": page 1 after it differs from the model in "
            << test_support::difference_count(replayed, expected) << " pixels, the first (" << first->x << ", "
            << first->y << ") " << (replayed.lit(first->x, first->y) ? "lit" : "dark") << " in the trace's picture";
    if (events_agree) failure << "; the scene's own events agree with the model, so an earlier scene left it";
    return failure;
}

std::string scene_label(int number)
{
    return "scene " + std::to_string(number) + " (" + test_support::scene_names[static_cast<std::size_t>(number - 1)] +
           ")";
}

class CycleScene : public testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { checked_cycle(); }
};

TEST_P(CycleScene, MatchesTheModel)
{
    const auto& cycle = checked_cycle();
    const PartInTrace& part = cycle.parts[static_cast<std::size_t>(GetParam())];
    const std::string label = scene_label(GetParam());
    const auto events = same_events(label, part, cycle.recorded.events);
    EXPECT_TRUE(events);
    if (part.picture) {
        EXPECT_TRUE(same_picture(label, *part.picture, part.model->picture, events));
    }
}

std::string scene_test_name(const testing::TestParamInfo<int>& info)
{
    char number[16];
    std::snprintf(number, sizeof number, "Scene%02d_", info.param);
    return number + std::string(test_support::scene_names[static_cast<std::size_t>(info.param - 1)]);
}

INSTANTIATE_TEST_SUITE_P(Cycle, CycleScene, testing::Range(1, test_support::scene_count + 1), scene_test_name);

class Cycle : public testing::Test {
protected:
    static void SetUpTestSuite() { checked_cycle(); }
};

TEST_F(Cycle, OpensWithTheStandardPause)
{
    EXPECT_TRUE(same_events("the opening pause", checked_cycle().parts.front(), checked_cycle().recorded.events));
}

TEST_F(Cycle, LeavesTheCardsPageAsTheTraceAndTheModelSayWithTheStartingAspect)
{
    const auto& cycle = checked_cycle();
    const auto& card_page = cycle.recorded.final_page;
    EXPECT_EQ(card_page, test_support::page_bytes(cycle.final_picture)) << "the trace is not what the card did";
    EXPECT_EQ(card_page, test_support::page_bytes(cycle.model.scenes.back().picture));
    EXPECT_TRUE(std::all_of(card_page.begin(), card_page.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(cycle.recorded.final_aspect, cycle.model.final_aspect);
    EXPECT_EQ(cycle.recorded.final_aspect, 0.666666);
}

// The model's loops against the counts the script states for them.
TEST(ReferenceCycle, MakesTheCallsTheScriptCountsAndLeavesBlankPagesWhereItSays)
{
    const auto model = test_support::reference_cycle();
    ASSERT_EQ(model.scenes.size(), 22u);
    const auto calls = [&](int scene, const char* routine) {
        const auto& counts = model.scenes[static_cast<std::size_t>(scene - 1)].calls;
        const auto found = counts.find(routine);
        return found == counts.end() ? 0 : found->second;
    };
    EXPECT_EQ(calls(1, "set_pixel"), 3 * 720 + 3 * 348);
    EXPECT_EQ(calls(2, "clear_pixel"), 3 * 720 + 3 * 348);
    EXPECT_EQ(calls(3, "draw_line"), 12);
    EXPECT_EQ(calls(15, "draw_box"), 87);
    EXPECT_EQ(calls(15, "erase_box"), 87);
    EXPECT_EQ(calls(16, "draw_box"), 136);
    EXPECT_EQ(calls(16, "short pause"), 136);
    EXPECT_EQ(calls(17, "fill_box"), 71);
    EXPECT_EQ(calls(17, "clear_box_interior"), 71);
    EXPECT_EQ(calls(18, "draw_box"), 68);
    EXPECT_EQ(calls(19, "draw_box"), 29);
    EXPECT_EQ(calls(21, "draw_circle"), 36);
    EXPECT_EQ(calls(21, "erase_circle"), 36);
    for (int scene = 1; scene <= 13; ++scene) EXPECT_EQ(calls(scene, "delay"), 1) << scene;
    for (int scene = 14; scene <= 22; ++scene) EXPECT_EQ(calls(scene, "delay"), 0) << scene;
    EXPECT_EQ(model.final_aspect, 0.666666);

    for (const int scene : {2, 4, 6, 9, 10, 14, 15, 16, 17, 18, 20, 21, 22})
        EXPECT_EQ(model.scenes[static_cast<std::size_t>(scene - 1)].picture.lit_count(), 0u) << scene;
    // Nested box k >= 1 has 2 (24k + 1) + 2 (12k + 1) - 4 = 72k outline pixels, box 0 one; none touch.
    EXPECT_EQ(model.scenes[18].picture.lit_count(), 1u + 72u * (28 * 29 / 2)) << "the nested boxes left standing";
}

}  // namespace
