// The seam's countdowns keep the one clock: a page 1 run and a status poll,
// which hold the clock in registers, leave the clock, the card's memory at
// every frame's end, the values read and the trace exactly as the same
// accesses, charges and reads made one at a time through the seam, across
// many frames, at both processors' speeds, traced or not.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "display/modes.hpp"
#include "driver/program.hpp"
#include "machine/machine.hpp"
#include "seam/card_ports.hpp"
#include "seam/pc.hpp"

namespace {

// What a run shows of itself: the card's page 1 at every frame's end, and
// when each frame ended.
struct PageAtFrameEnds : machine::FrameObserver {
    explicit PageAtFrameEnds(machine::Machine& watched) : pc(watched) {}
    void on_frame(const machine::Frame& frame) override
    {
        const bool mapped = (pc.card().config_switch() & card_port::allow_page1) != 0;
        const std::uint8_t* page1 = mapped ? pc.card().memory() + machine::Card::page_size : nullptr;
        pages.emplace_back(page1 == nullptr ? "" : std::string(page1, page1 + machine::Card::page_size));
        ends.push_back(frame.end_dots);
    }
    machine::Machine& pc;
    std::vector<std::string> pages;
    std::vector<std::uint64_t> ends;
};

struct Outcome {
    std::vector<std::string> pages;
    std::vector<std::uint64_t> frame_ends;
    std::vector<std::uint8_t> values;
    std::uint64_t cycles = 0;
    std::string trace;
};

// `work` on a fresh machine in graphics mode, watched from there on.
Outcome run_on_machine(machine::Speed speed, bool traced, const std::function<void(Outcome&)>& work)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&text, &size);
    Outcome outcome;
    {
        machine::Machine pc(speed, machine::Pacing::fast, load_program);
        graphics_mode();
        PageAtFrameEnds frames(pc);
        pc.add_frame_observer(&frames);
        if (traced) pc.trace_to(file);
        work(outcome);
        outcome.cycles = pc.cycles();
        pc.trace_to(nullptr);
        pc.remove_frame_observer(&frames);
        outcome.pages = std::move(frames.pages);
        outcome.frame_ends = std::move(frames.ends);
    }
    std::fclose(file);
    outcome.trace.assign(text, size);
    std::free(text);
    return outcome;
}

void expect_same(const Outcome& inline_path, const Outcome& one_at_a_time)
{
    ASSERT_GE(one_at_a_time.frame_ends.size(), 10u) << "the work spans too few frames to prove anything";
    EXPECT_EQ(inline_path.frame_ends, one_at_a_time.frame_ends);
    EXPECT_EQ(inline_path.cycles, one_at_a_time.cycles);
    EXPECT_EQ(inline_path.values, one_at_a_time.values);
    EXPECT_TRUE(inline_path.trace == one_at_a_time.trace);
    ASSERT_EQ(inline_path.pages.size(), one_at_a_time.pages.size());
    for (std::size_t k = 0; k < inline_path.pages.size(); ++k)
        ASSERT_TRUE(inline_path.pages[k] == one_at_a_time.pages[k]) << "page 1 differs at the end of frame " << k;
}

struct Case {
    machine::Speed speed;
    bool traced;
};
constexpr Case cases[] = {
    {machine::Speed::pc, false}, {machine::Speed::pc, true}, {machine::Speed::at, false}, {machine::Speed::at, true}};

// Accesses spread over the page and past it, between charges of work, so
// that deadlines fall on accesses and on charges alike.
constexpr int accesses = 60'000;
std::uint16_t offset_of(int k) { return static_cast<std::uint16_t>(k * 7919); }
std::uint8_t mask_of(int k) { return static_cast<std::uint8_t>(0x80 >> (k % 8)); }
pc::Work work_of(int k) { return k % 3 == 0 ? pc::Work::circle_step : pc::Work::locate_pixel; }

TEST(Countdown, APage1RunKeepsTheClockAndTheFrames)
{
    for (const Case& c : cases) {
        const Outcome run = run_on_machine(c.speed, c.traced, [](Outcome&) {
            pc::Page1Run page;
            for (int k = 0; k < accesses; ++k) {
                page.spend(work_of(k));
                if (k % 5 == 4) page.and_not_byte(offset_of(k), mask_of(k));
                else page.or_byte(offset_of(k), mask_of(k));
            }
        });
        const Outcome single = run_on_machine(c.speed, c.traced, [](Outcome&) {
            for (int k = 0; k < accesses; ++k) {
                pc::spend(work_of(k));
                if (k % 5 == 4) pc::and_not_page1(offset_of(k), mask_of(k));
                else pc::or_page1(offset_of(k), mask_of(k));
            }
        });
        SCOPED_TRACE(c.traced ? "traced" : "untraced");
        // Past page 1 a run's write lands in memory no one sees; the card's page is the same.
        expect_same(run, single);
    }
}

// Runs of writes of many lengths charged at once, as a line's steps are,
// with work charged between the runs, against the same accesses one at a time.
TEST(Countdown, AccessesChargedAtOnceKeepTheClockAndTheFrames)
{
    constexpr int runs = 2'000;
    const auto length_of = [](int run) { return static_cast<std::uint64_t>(run * 37 % 211); };
    for (const Case& c : cases) {
        const Outcome run = run_on_machine(c.speed, c.traced, [&](Outcome&) {
            pc::Page1Run page;
            int k = 0;
            for (int r = 0; r < runs; ++r) {
                page.spend(work_of(r));
                for (std::uint64_t left = length_of(r); left != 0;) {
                    std::uint64_t charged = page.charge_accesses(left);
                    left -= charged;
                    for (; charged != 0; --charged, ++k) {
                        if (k % 5 == 4) page.and_not_charged_byte(offset_of(k), mask_of(k));
                        else page.or_charged_byte(offset_of(k), mask_of(k));
                    }
                    if (left == 0) break;
                    if (k % 5 == 4) page.and_not_byte(offset_of(k), mask_of(k));
                    else page.or_byte(offset_of(k), mask_of(k));
                    ++k;
                    --left;
                }
            }
        });
        const Outcome single = run_on_machine(c.speed, c.traced, [&](Outcome&) {
            int k = 0;
            for (int r = 0; r < runs; ++r) {
                pc::spend(work_of(r));
                for (std::uint64_t n = length_of(r); n != 0; --n, ++k) {
                    if (k % 5 == 4) pc::and_not_page1(offset_of(k), mask_of(k));
                    else pc::or_page1(offset_of(k), mask_of(k));
                }
            }
        });
        SCOPED_TRACE(c.traced ? "traced" : "untraced");
        expect_same(run, single);
    }
}

// Polls that wait for each level of the sync in turn, as the mode set does,
// and a run of reads between them.
constexpr int polls = 40;
constexpr int reads_between = 3'000;

template <typename Read>
void poll_the_sync(Outcome& outcome, Read read)
{
    for (int poll = 0; poll < polls; ++poll) {
        const bool high = poll % 2 == 0;
        std::uint8_t value = 0;
        do {
            value = read();
        } while (((value & card_port::vertical_sync) != 0) != high);
        outcome.values.push_back(value);
        for (int k = 0; k < reads_between; ++k) outcome.values.push_back(read());
    }
}

TEST(Countdown, AStatusPollReadsWhatSingleReadsRead)
{
    for (const Case& c : cases) {
        const Outcome poll = run_on_machine(c.speed, c.traced, [](Outcome& outcome) {
            pc::PortPoll status(card_port::status);
            poll_the_sync(outcome, [&] { return status.read(); });
        });
        const Outcome single = run_on_machine(c.speed, c.traced, [](Outcome& outcome) {
            poll_the_sync(outcome, [] { return pc::port_read(card_port::status); });
        });
        SCOPED_TRACE(c.traced ? "traced" : "untraced");
        expect_same(poll, single);
    }
}

}  // namespace
