// The BIOS keyboard: a buffer of 15 keystrokes that drops a new key when
// full, shift and lock keys that change the state but never enter it, and
// the translation of make codes into keystrokes.
#include <gtest/gtest.h>

#include "machine/keyboard.hpp"

namespace {

using machine::Keystroke;
namespace scan = machine::scan;

// Make codes as the keyboard sends them on a press; or-ing in scan::release turns one into the
// code for letting the key go.
constexpr std::uint8_t key_a = 0x1E, key_c = 0x2E, key_1 = 0x02;

TEST(KeyboardBuffer, HoldsFifteenAndDropsTheNewKeyWhenFull)
{
    machine::Keyboard keyboard;
    // Each keystroke gets its own character, 'a' to 'o', so the pops below can tell order and loss
    // apart.
    for (std::uint8_t i = 0; i < 15; ++i) keyboard.type({static_cast<std::uint8_t>(0x10 + i), static_cast<std::uint8_t>('a' + i)});
    EXPECT_EQ(keyboard.buffer().size(), 15);
    // A full buffer refuses a direct push with false; receive() on the next line takes the
    // make-code path to the same limit and returns nothing to check, so the size is compared
    // again.
    EXPECT_FALSE(keyboard.buffer().push({0x2C, 'z'}));
    keyboard.receive(0x2C);
    EXPECT_EQ(keyboard.buffer().size(), 15);
    // Getting 'a' to 'o' back in order shows first in, first out, and that neither refused key
    // overwrote a stored one.
    for (std::uint8_t i = 0; i < 15; ++i) {
        const auto key = keyboard.buffer().pop();
        ASSERT_TRUE(key);
        EXPECT_EQ(key->character, 'a' + i);
    }
    EXPECT_FALSE(keyboard.buffer().peek());
    // Emptied, it takes keys again, and peeking leaves them there.
    EXPECT_TRUE(keyboard.buffer().push({scan::space, ' '}));
    EXPECT_EQ(keyboard.buffer().peek(), (Keystroke{scan::space, ' '}));
    EXPECT_EQ(keyboard.buffer().size(), 1);
}

TEST(Keyboard, NeverBuffersShiftAndLockKeysOrReleases)
{
    machine::Keyboard keyboard;
    // Pressing and releasing each key covers both codes; the size check after the loop would count
    // any that got in.
    for (const std::uint8_t code : {scan::left_shift, scan::right_shift, scan::control, scan::alt, scan::caps_lock,
                                    scan::num_lock, scan::scroll_lock}) {
        keyboard.receive(code);
        keyboard.receive(static_cast<std::uint8_t>(code | scan::release));
    }
    keyboard.receive(key_a | scan::release);
    keyboard.receive(scan::space | scan::release);
    EXPECT_EQ(keyboard.buffer().size(), 0);
}

TEST(Keyboard, TranslatesWithShiftCapsLockAndControl)
{
    struct Typed { std::vector<std::uint8_t> codes; Keystroke keystroke; };
    // The codes arrive in order and only the last yields a keystroke. A shift without its release
    // code is still held, while Caps Lock stays on after its release, so Caps Lock with shift
    // gives 'a' again. Control with C gives 0x03, which is 'c' (0x63) & 0x1F. F1 and Up carry
    // character 0, leaving the scan code to identify them.
    const Typed cases[] = {
        {{key_a}, {key_a, 'a'}},
        {{scan::left_shift, key_a}, {key_a, 'A'}},
        {{scan::caps_lock, scan::caps_lock | scan::release, key_a}, {key_a, 'A'}},
        {{scan::caps_lock, scan::caps_lock | scan::release, scan::right_shift, key_a}, {key_a, 'a'}},
        {{scan::caps_lock, scan::caps_lock | scan::release, key_1}, {key_1, '1'}},  // Caps Lock spares digits
        {{scan::left_shift, key_1}, {key_1, '!'}},
        {{scan::control, key_c}, {key_c, 0x03}},
        {{scan::left_shift, scan::left_shift | scan::release, key_a}, {key_a, 'a'}},
        {{scan::enter}, {scan::enter, '\r'}},
        {{scan::escape}, {scan::escape, 0x1B}},
        {{scan::f1}, {scan::f1, 0x00}},
        {{scan::up}, {scan::up, 0x00}},
    };
    for (const auto& c : cases) {
        // A new keyboard for every case, or a held shift or a Caps Lock left on would change the
        // next one.
        machine::Keyboard keyboard;
        for (const std::uint8_t code : c.codes) keyboard.receive(code);
        ASSERT_EQ(keyboard.buffer().size(), 1) << int(c.keystroke.scan_code);
        EXPECT_EQ(keyboard.buffer().pop(), c.keystroke) << int(c.keystroke.scan_code);
    }
}

TEST(Keyboard, TheHostsCharactersMapToTheirKeys)
{
    EXPECT_EQ(machine::keystroke_for_character(U' '), (Keystroke{scan::space, ' '}));
    EXPECT_EQ(machine::keystroke_for_character(U'Q'), (Keystroke{0x10, 'Q'}));
    EXPECT_EQ(machine::keystroke_for_character(U'\n'), (Keystroke{scan::enter, '\r'}));
    EXPECT_EQ(machine::keystroke_for_character(0x03), (Keystroke{key_c, 0x03}));
    EXPECT_FALSE(machine::keystroke_for_character(U'\u00e9'));
}

}  // namespace
