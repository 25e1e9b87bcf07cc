// A flood of keys during one cycle: the BIOS buffer keeps the first 15 in
// the order they came, drops the rest, the run still ends after that one
// cycle, exactly when a single key would have ended it, and the key that
// ended it is left waiting with the other fourteen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "driver/program.hpp"
#include "driver/run.hpp"
#include "frontends/headless/scripted_user.hpp"
#include "machine/keyboard.hpp"
#include "machine/detail/services.hpp"
#include "machine/machine.hpp"

namespace {

using machine::Keystroke;

// The mode set (the page clear, then five vertical syncs' wait, video off) takes
// six frames at pc speed and four at at speed, and the check before the
// first cycle follows at once: a flood from the tenth frame in graphics mode
// comes after that check. It lasts 15 frames; a cycle lasts over a hundred
// (about 480 at pc speed, 110 at at speed).
constexpr int flood_start_frame = 10;
constexpr int flood_keys = 600;
constexpr int keys_per_frame = 40;

// Letters and digits in turn, so that every keystroke of the flood can be told apart from its neighbours.
constexpr std::uint8_t make_codes[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1E, 0x1F, 0x20,
                                       0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32,
                                       0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B};

enum class Delivery { typed, scan_codes };

// Pushes keys at frame ends, starting ten frames after graphics mode
// begins; with scan codes, every key comes with its release and a shift
// press and release around every third one, none of which enter the buffer.
class FloodSource : public machine::KeySource {
public:
    FloodSource(machine::Machine& pc, Delivery how) : pc_(pc), how_(how) {}

    void deliver_keys(machine::Keyboard& keyboard) override
    {
        if (!pc_.card().graphics() || ++graphics_frames_ < flood_start_frame) return;
        for (int n = 0; n < keys_per_frame && sent_.size() < flood_keys; ++n) {
            const std::uint8_t code = make_codes[sent_.size() % std::size(make_codes)];
            if (how_ == Delivery::typed) {
                const Keystroke key{code, static_cast<std::uint8_t>(sent_.size() & 0x7F)};
                keyboard.type(key);
                sent_.push_back(key);
            } else {
                const bool shifted = sent_.size() % 3 == 0;
                if (shifted) keyboard.receive(machine::scan::left_shift);
                keyboard.receive(code);
                keyboard.receive(static_cast<std::uint8_t>(code | machine::scan::release));
                if (shifted) keyboard.receive(machine::scan::left_shift | machine::scan::release);
                sent_.push_back({code, 0});
            }
        }
        if (sent_.size() == flood_keys && finished_at_ == 0) finished_at_ = pc_.frames_finished();
    }

    const std::vector<Keystroke>& sent() const { return sent_; }
    std::uint64_t finished_at() const { return finished_at_; }

private:
    machine::Machine& pc_;
    Delivery how_;
    int graphics_frames_ = 0;
    std::vector<Keystroke> sent_;
    std::uint64_t finished_at_ = 0;
};

struct RunEnd {
    std::uint64_t cycles;
    std::uint64_t frames;
};

// One cycle ended by a single scripted key: where a one-cycle run ends.
RunEnd one_scripted_cycle(machine::Speed speed)
{
    machine::Machine pc(speed, machine::Pacing::fast, load_program);
    pc.set_console([](std::string_view) {});
    frontends::ScriptedUser user(1);
    pc.add_key_source(&user);
    run_demonstration();
    return {pc.cycles(), pc.frames_finished()};
}

struct FloodCase {
    const char* name;
    machine::Speed speed;
    Delivery how;
};

void PrintTo(const FloodCase& c, std::ostream* out)
{
    *out << (c.how == Delivery::typed ? "keystrokes typed" : "scan codes with releases and shifts") << ", --speed "
         << (c.speed == machine::Speed::pc ? "pc" : "at");
}

class KeyboardFlood : public testing::TestWithParam<FloodCase> {};

TEST_P(KeyboardFlood, KeepsTheFirstFifteenAndEndsAfterTheCycle)
{
    const FloodCase& c = GetParam();
    const RunEnd scripted = one_scripted_cycle(c.speed);

    machine::Machine pc(c.speed, machine::Pacing::fast, load_program);
    pc.set_console([](std::string_view) {});
    FloodSource source(pc, c.how);
    pc.add_key_source(&source);
    run_demonstration();

    ASSERT_EQ(source.sent().size(), flood_keys) << "the flood did not finish within the cycle";
    EXPECT_LT(source.finished_at(), scripted.frames) << "the flood must fall inside the first cycle";
    EXPECT_EQ(pc.cycles(), scripted.cycles) << "the run did not end after exactly one cycle";

    machine::KeyboardBuffer& buffer = machine::detail::Services(pc).keyboard().buffer();
    ASSERT_EQ(buffer.size(), machine::KeyboardBuffer::capacity);
    for (int i = 0; i < machine::KeyboardBuffer::capacity; ++i) {
        const auto key = buffer.pop();
        ASSERT_TRUE(key.has_value());
        const Keystroke& expected = source.sent()[static_cast<std::size_t>(i)];
        EXPECT_EQ(key->scan_code, expected.scan_code) << "keystroke " << i;
        if (c.how == Delivery::typed) {
            EXPECT_EQ(key->character, expected.character) << "keystroke " << i;
        }
    }
    EXPECT_FALSE(buffer.peek().has_value());
}

const FloodCase flood_cases[] = {
    {"typed_pc", machine::Speed::pc, Delivery::typed},
    {"typed_at", machine::Speed::at, Delivery::typed},
    {"scan_codes_with_releases_and_shifts_pc", machine::Speed::pc, Delivery::scan_codes},
};

INSTANTIATE_TEST_SUITE_P(Stress, KeyboardFlood, testing::ValuesIn(flood_cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
