// The window's title says how the run goes, each speed step is the machine
// setting it names and back, and screenshot names sort by time and never
// take a name already there.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frontends/window/window_status.hpp"

namespace {

using frontends::RunStatus;
using frontends::SpeedStep;

// Checks plain functions against tables of inputs and expected text, with no window opened. The
// title cases feed window_title a whole RunStatus each. The speed cases send a step through
// pace_of and back through step_of, so the two must stay inverses. The screenshot cases build a
// std::tm with moment and compare whole file names, the last of them against a set of names
// already taken.
TEST(WindowStatus, TheTitleSaysTheSpeedPausingAKeySeenAndTheEnd)
{
    struct Case {
        const char* name;
        RunStatus status;
        const char* title;
    };
    // Paused comes before the key notice when both hold. Ended replaces the rest: the last row
    // also has a key seen, yet its title shows neither the speed nor that notice.
    const Case cases[] = {
        {"pc", {SpeedStep::pc, false, false, false}, "hgcdemo \u2014 pc 4.77 MHz"},
        {"at", {SpeedStep::at, false, false, false}, "hgcdemo \u2014 at 8 MHz"},
        {"host", {SpeedStep::host, false, false, false}, "hgcdemo \u2014 host speed"},
        {"sixteenth", {SpeedStep::sixteenth, false, false, false}, "hgcdemo \u2014 1/16 of the pc"},
        {"quarter", {SpeedStep::quarter, false, false, false}, "hgcdemo \u2014 1/4 of the pc"},
        {"turbo", {SpeedStep::turbo, false, false, false}, "hgcdemo \u2014 turbo"},
        {"paused", {SpeedStep::pc, true, false, false}, "hgcdemo \u2014 pc 4.77 MHz \u2014 paused"},
        {"key seen", {SpeedStep::at, false, true, false},
         "hgcdemo \u2014 at 8 MHz \u2014 key seen: the run ends after this cycle"},
        {"paused with a key seen", {SpeedStep::turbo, true, true, false},
         "hgcdemo \u2014 turbo \u2014 paused \u2014 key seen: the run ends after this cycle"},
        {"ended", {SpeedStep::pc, false, true, true}, "hgcdemo \u2014 ended: any key closes"},
    };
    for (const Case& c : cases) EXPECT_EQ(frontends::window_title(c.status), c.title) << c.name;
}

TEST(WindowStatus, EachSpeedStepIsTheSettingItNames)
{
    using machine::Pacing, machine::Speed;
    struct Case {
        SpeedStep step;
        Speed from;
        machine::Pace pace;
    };
    // In the rows before turbo, `from` differs from the expected speed, so a pace_of that merely
    // kept the current speed would fail them.
    const Case cases[] = {
        {SpeedStep::sixteenth, Speed::at, {Speed::pc, Pacing::real_time, 16}},
        {SpeedStep::quarter, Speed::host, {Speed::pc, Pacing::real_time, 4}},
        {SpeedStep::pc, Speed::at, {Speed::pc, Pacing::real_time, 1}},
        {SpeedStep::at, Speed::pc, {Speed::at, Pacing::real_time, 1}},
        {SpeedStep::host, Speed::pc, {Speed::host, Pacing::real_time, 1}},
        // Turbo keeps the processor; the host's has no time of its own to race.
        {SpeedStep::turbo, Speed::at, {Speed::at, Pacing::fast, 1}},
        {SpeedStep::turbo, Speed::pc, {Speed::pc, Pacing::fast, 1}},
        {SpeedStep::turbo, Speed::host, {Speed::pc, Pacing::fast, 1}},
    };
    for (const Case& c : cases) {
        const machine::Pace pace = frontends::pace_of(c.step, c.from);
        const std::string name = frontends::speed_name(c.step);
        EXPECT_EQ(pace.speed, c.pace.speed) << name;
        EXPECT_EQ(pace.pacing, c.pace.pacing) << name;
        EXPECT_EQ(pace.slowdown, c.pace.slowdown) << name;
        // The speed alone can't identify the step: quarter, pc and turbo can all run at Speed::pc.
        // The way back needs the pacing and the slowdown too, as in {pc, real_time, 4} giving
        // quarter.
        EXPECT_EQ(frontends::step_of(pace), c.step) << name;
    }
}

TEST(WindowStatus, PhosphorsAreNamed)
{
    EXPECT_EQ(frontends::phosphor_name(frontends::green_phosphor), "green");
    EXPECT_EQ(frontends::phosphor_name(frontends::amber_phosphor), "amber");
    EXPECT_EQ(frontends::phosphor_name(frontends::white_phosphor), "white");
    // A colour without a name shows as upper-case hex, two digits a channel; 0x0F proves the
    // leading zero is kept.
    EXPECT_EQ(frontends::phosphor_name(frontends::Colour{0x12, 0xAB, 0x0F}), "12AB0F");
}

std::tm moment(int year, int month, int day, int hour, int minute, int second)
{
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

TEST(ScreenshotNames, HoldTheDateTheTimeAndACounter)
{
    struct Case {
        std::tm time;
        int counter;
        const char* name;
    };
    const Case cases[] = {
        {moment(2026, 12, 22, 10, 45, 12), 1, "hgcdemo-20261222-104512-001.png"},
        {moment(2026, 1, 2, 3, 4, 5), 20, "hgcdemo-20260102-030405-020.png"},
        {moment(2027, 6, 30, 23, 59, 59), 999, "hgcdemo-20270630-235959-999.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(frontends::screenshot_name(c.time, c.counter), c.name);
}

TEST(ScreenshotNames, TwentyInOneSecondTakeTwentyNamesThatSortInOrder)
{
    const std::tm time = moment(2026, 12, 22, 10, 45, 12);
    // The gap at 002 makes the second shot skip to 003, so from there shot n takes counter n + 1
    // and the twentieth gets 021.
    std::set<std::string> taken{"hgcdemo-20261222-104512-002.png"};  // left by another run
    std::string previous;
    for (int shot = 0; shot < 20; ++shot) {
        const std::string name =
            frontends::free_screenshot_name(time, [&taken](const std::string& n) { return taken.contains(n); });
        EXPECT_FALSE(taken.contains(name)) << name;
        EXPECT_LT(previous, name);
        taken.insert(name);
        previous = name;
    }
    // Twenty new names and the one left before; a repeated name would vanish in the set and leave
    // fewer.
    EXPECT_EQ(taken.size(), 21u);
    EXPECT_EQ(previous, "hgcdemo-20261222-104512-021.png");
}

}  // namespace
