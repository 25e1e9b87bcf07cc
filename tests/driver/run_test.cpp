// The run from start to end: the flush, graphics mode, a key check before
// every cycle, the read-back test, text mode, the pause and the report; keys
// waiting at the start are discarded and the key that ends the run stays.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver/keyboard.hpp"
#include "driver/pause.hpp"
#include "driver/run.hpp"
#include "frontends/headless/scripted_user.hpp"
#include "tests/support/harness.hpp"

namespace {

// In the trace this key reads 3920: scan code 39h in the high byte, character 20h in the low one.
const machine::Keystroke space{machine::scan::space, ' '};

// Starts at the key check that ends the run. The read-back test then sets (0, 0), clears (200, 40)
// and tests both, so the report prints -1 as ffff and 0. The credit lines that follow are not
// listed.
const std::vector<std::string> ending = {
    "int16 01 1",
    "or 0000 80", "and 039d 80", "test 0000 80", "test 039d 80",
    "int10 00 07", "int10 02 00 00 00",
    "wait 3fff",
    R"(print "On  point = ffff\n")",
    R"(print "Off point = 0\n\n")",
    R"(print "        H E R C U L E S\n")",
    R"(print "Graphics demonstration complete.\n\n")",
};

long count(const std::vector<std::string>& events, const std::string& event)
{
    return std::count(events.begin(), events.end(), event);
}

TEST(Run, WithAKeyAtTheFirstCheckRunsNoCycleAndStillReports)
{
    test_support::TracedMachine pc;
    // The count is how many cycles run before the key is there: none here, one in the next test.
    frontends::ScriptedUser user(0, space);
    pc.pc().add_key_source(&user);
    run_demonstration();
    const auto events = pc.events();

    // Guards the fixed indexes below, the highest being 36.
    ASSERT_GT(events.size(), 40u);
    EXPECT_EQ(events[0], "int16 01 0");
    EXPECT_EQ(events[1], "out 3bf 03");
    EXPECT_EQ(events[2], "out 3b8 a2");
    // One keyboard check from the flush and 34 port writes come before the clear.
    EXPECT_EQ(events[35], "zero 0000 4000");
    // The flush found no key and was answered 0, so the first answer of 1 belongs to the check
    // before a cycle.
    const auto report = std::find(events.begin(), events.end(), "int16 01 1");
    ASSERT_NE(report, events.end());
    EXPECT_EQ(*(report - 1), "out 3b8 aa");
    // Nothing but status reads between the clear and the closing mode write, which leaves no room
    // for a scene.
    EXPECT_TRUE(std::all_of(events.begin() + 36, report - 1, [](const std::string& e) { return e.starts_with("in 3ba "); }));
    // The twelve listed events and three more prints for the credits.
    ASSERT_EQ(events.end() - report, static_cast<long>(ending.size()) + 3);
    EXPECT_TRUE(std::equal(ending.begin(), ending.end(), report));
    for (auto e = report + static_cast<long>(ending.size()); e != events.end(); ++e)
        EXPECT_TRUE(e->starts_with("print ")) << *e;

    // The console gets the report exactly; the credit lines keep their layout.
    const std::string& console = pc.console();
    const std::string head = "On  point = ffff\nOff point = 0\n\n        H E R C U L E S\n"
                             "Graphics demonstration complete.\n\n\n";
    ASSERT_TRUE(console.starts_with(head)) << console;
    ASSERT_TRUE(console.ends_with("\n\n"));
    EXPECT_EQ(std::count(console.begin() + static_cast<long>(head.size()), console.end(), '\n'), 4);
    // The first doubled line end after the head is the one that closes the console text, so no
    // blank line splits the credits.
    EXPECT_EQ(console.find("\n\n", head.size()), console.size() - 2);

    EXPECT_EQ(pc.pc().keyboard().buffer().peek(), space) << "the ending key is left unread";
    EXPECT_EQ(pc.pc().bios().video_mode(), 0x07);
}

TEST(Run, DiscardsKeysWaitingAtTheStart)
{
    test_support::TracedMachine pc;
    // Typed before the run starts, so the flush has three keys to remove.
    for (const char c : {'a', 'b', 'c'}) test_support::keyboard(pc).type(*machine::keystroke_for_character(static_cast<char32_t>(c)));
    frontends::ScriptedUser user(1, space);
    pc.pc().add_key_source(&user);
    run_demonstration();
    const auto events = pc.events();
    // The flush asks, reads and asks again until the answer is 0. Each read gives scan code and
    // character: 1E61 is 1Eh and 'a'.
    const std::vector<std::string> flush = {"int16 01 1", "int16 00 1e61", "int16 01 1", "int16 00 3062",
                                            "int16 01 1", "int16 00 2e63", "int16 01 0", "out 3bf 03"};
    EXPECT_TRUE(std::equal(flush.begin(), flush.end(), events.begin()));
    // One 0 ends the flush and the other lets the single cycle start; the check after that cycle
    // answers 1.
    EXPECT_EQ(count(events, "int16 01 0"), 2);
    // A cycle has 71 pauses of 250 counts, so a second one would double the number.
    EXPECT_EQ(count(events, "wait 00fa"), 71) << "exactly one cycle";
    EXPECT_EQ(pc.pc().keyboard().buffer().size(), 1);
}

// A user who presses keys at given frames, as a front end would deliver them.
struct TimedKeys : machine::KeySource {
    test_support::TracedMachine* pc = nullptr;
    // frame counts deliveries and is raised before it is compared, so the first delivery is number
    // 1 and a press_at of 0 never fires.
    std::uint64_t frame = 0, press_at = 0;
    // The length of the trace at the press, which later splits the events into those before and
    // those after it.
    std::size_t events_when_pressed = 0;
    void deliver_keys(machine::Keyboard& keyboard) override
    {
        // Tests for equality, so the keys are sent once and not again on later frames.
        if (++frame != press_at) return;
        events_when_pressed = pc->events().size();
        keyboard.receive(machine::scan::left_shift);  // shift alone never reaches the buffer
        keyboard.receive(0x1F);                       // 'S'
        keyboard.receive(0x1F | machine::scan::release);
        keyboard.receive(machine::scan::left_shift | machine::scan::release);
        // Shift is already released, so this is a second, different keystroke; the test can then
        // see that neither was taken from the buffer.
        keyboard.receive(0x1F);                       // 's', waiting behind it
    }
};

TEST(Run, AKeyPressedDuringACycleEndsTheRunOnlyAfterIt)
{
    test_support::TracedMachine pc;
    TimedKeys user;
    // Must be set before the source is added, since deliver_keys reads the trace through it.
    user.pc = &pc;
    user.press_at = 40;  // past graphics mode's frames, well inside the first cycle
    pc.pc().add_key_source(&user);
    run_demonstration();
    const auto events = pc.events();

    // Stays 0 if the run ended before the chosen frame; the split below would then prove nothing.
    ASSERT_GT(user.events_when_pressed, 0u);
    const auto pressed = events.begin() + static_cast<long>(user.events_when_pressed);
    // The search skips event 0, which is the flush's own answer of 0.
    const auto first_check = std::find(events.begin() + 1, events.end(), "int16 01 0");
    ASSERT_LT(first_check, pressed) << "the key came before the first cycle began";
    EXPECT_EQ(std::count(pressed, events.end(), "wait 00fa"), 71 - std::count(events.begin(), pressed, "wait 00fa"));
    // A standard pause before the press shows that the scenes were already under way.
    EXPECT_GT(std::count(events.begin(), pressed, "wait 3fff"), 0);
    EXPECT_EQ(count(events, "wait 00fa"), 71) << "the cycle ran to its end, and no other began";
    // The single keyboard call after the press is the check that ends the run: the cycle does not
    // poll, and nothing reads the key.
    EXPECT_EQ(std::count_if(pressed, events.end(), [](const std::string& e) { return e.starts_with("int16"); }), 1);
    EXPECT_EQ(pc.pc().keyboard().buffer().size(), 2);
    EXPECT_EQ(pc.pc().keyboard().buffer().peek(), (machine::Keystroke{0x1F, 'S'}));
}

TEST(KeyWaiting, AnswersOneOrZeroAndLeavesTheKey)
{
    test_support::TracedMachine pc;
    EXPECT_EQ(key_waiting(), 0);
    test_support::keyboard(pc).type(space);
    EXPECT_EQ(key_waiting(), 1);
    // Asked twice, because a check that consumed the key would answer 0 the second time.
    EXPECT_EQ(key_waiting(), 1);
    flush_keyboard();
    EXPECT_EQ(key_waiting(), 0);
    // The flush accounts for three of these: a check answering 1, the read, and a check answering
    // 0. The last entry is the final key_waiting.
    EXPECT_EQ(pc.events(), (std::vector<std::string>{"int16 01 0", "int16 01 1", "int16 01 1", "int16 01 1",
                                                     "int16 00 3920", "int16 01 0", "int16 01 0"}));
}

TEST(Pauses, CountToTheirBoundWhateverTheProcessor)
{
    // Both speeds must give the same counts in the trace; the time the counts take may differ.
    for (const auto speed : {machine::Speed::pc, machine::Speed::at}) {
        test_support::TracedMachine pc(speed);
        const auto before = pc.pc().cycles();
        delay();
        busy_wait(300);
        // A bound of zero is still traced, as a pause of no counts.
        busy_wait(0);
        EXPECT_EQ(pc.events(), (std::vector<std::string>{"wait 3fff", "wait 012c", "wait 0000"}));
        // 3FFFh is 16,383, so the pauses must really use up time, more than one cycle for each
        // count of the standard one.
        EXPECT_GT(pc.pc().cycles() - before, 16383u);
    }
}

}  // namespace
