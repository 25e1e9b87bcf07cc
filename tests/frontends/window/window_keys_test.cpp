// The window's keys reach the PC as its own scan codes, and through the
// emulated keyboard as its characters; modifiers alone never type. The
// host's keys are those the PC lacks, and Right Ctrl with another key; the
// help names every one.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include <initializer_list>
#include <set>
#include <string>

#include "frontends/common/host_keys.hpp"
#include "machine/keyboard.hpp"

namespace {

// Turns SDL keys into PC scan codes and plays them into an emulated keyboard, then checks which
// keys the window keeps for itself and that its help covers them. The helper here sends presses
// and releases in order to a keyboard of its own and demands exactly one buffered keystroke, so a
// key that types nothing or types twice fails. The tests share no state: pc_scan_code and
// host_action are asked afresh for every table row. The two tables meet where a key the window
// declines must still have a PC code.
machine::Keystroke typed(const std::initializer_list<std::uint8_t> scan_codes)
{
    machine::Keyboard keyboard;
    for (const std::uint8_t code : scan_codes) keyboard.receive(code);
    // Popping takes the expected keystroke out, so the peek two lines down sees only a surplus
    // one, such as a character typed again by the release code.
    const auto keystroke = keyboard.buffer().pop();
    EXPECT_TRUE(keystroke);
    EXPECT_FALSE(keyboard.buffer().peek()) << "one keystroke only";
    // EXPECT_TRUE reports a missing keystroke but does not stop the function, so an empty result
    // must still be turned into a value here.
    return keystroke.value_or(machine::Keystroke{});
}

TEST(WindowKeys, HostKeysReachThePcAsItsScanCodesAndCharacters)
{
    namespace scan = machine::scan;
    struct Case {
        SDL_Scancode key;
        bool shifted;
        // Scan code first, then the character. A key without a character has 0 there, as F1 does.
        machine::Keystroke expected;
    };
    // Shift changes the character and not the scan code: the 1 key gives 0x02 with '!'. The keypad
    // rows expect cursor keys, 8 as up and 3 as page down, because no Num Lock press comes before
    // them on the new keyboard.
    const Case cases[] = {
        {SDL_SCANCODE_A, false, {0x1E, 'a'}}, {SDL_SCANCODE_A, true, {0x1E, 'A'}},
        {SDL_SCANCODE_Z, false, {0x2C, 'z'}}, {SDL_SCANCODE_1, true, {0x02, '!'}},
        {SDL_SCANCODE_0, false, {0x0B, '0'}}, {SDL_SCANCODE_SLASH, true, {0x35, '?'}},
        {SDL_SCANCODE_APOSTROPHE, false, {0x28, '\''}}, {SDL_SCANCODE_RETURN, false, {scan::enter, '\r'}},
        {SDL_SCANCODE_ESCAPE, false, {scan::escape, 0x1B}}, {SDL_SCANCODE_BACKSPACE, false, {scan::backspace, '\b'}},
        {SDL_SCANCODE_TAB, false, {scan::tab, '\t'}}, {SDL_SCANCODE_SPACE, false, {scan::space, ' '}},
        {SDL_SCANCODE_F1, false, {scan::f1, 0}}, {SDL_SCANCODE_F10, false, {0x44, 0}},
        {SDL_SCANCODE_KP_8, false, {scan::up, 0}}, {SDL_SCANCODE_KP_3, false, {scan::page_down, 0}},
    };
    for (const Case& c : cases) {
        const auto code = frontends::pc_scan_code(c.key);
        // This has to be an ASSERT: the code is dereferenced just below, which an empty optional
        // does not allow.
        ASSERT_TRUE(code) << SDL_GetScancodeName(c.key);
        // Shift goes down before the key and is not released; that cannot reach the next case,
        // since the keyboard ends with the call. The casts are needed because the bitwise or
        // yields an int, which may not narrow to a byte inside braces.
        const machine::Keystroke keystroke =
            c.shifted ? typed({scan::left_shift, *code, static_cast<std::uint8_t>(*code | scan::release)})
                      : typed({*code, static_cast<std::uint8_t>(*code | scan::release)});
        EXPECT_EQ(keystroke, c.expected) << SDL_GetScancodeName(c.key);
    }
}

TEST(WindowKeys, ModifiersAloneNeverTypeAndPcLessKeysHaveNoCode)
{
    // Right Ctrl is left out here because it has no PC code at all, which the second loop checks.
    for (const SDL_Scancode modifier : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT,
                                        SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_SCROLLLOCK}) {
        const auto code = frontends::pc_scan_code(modifier);
        ASSERT_TRUE(code) << SDL_GetScancodeName(modifier);
        // A keyboard for each modifier keeps a Caps Lock or Num Lock press from changing the state
        // the next one meets.
        machine::Keyboard keyboard;
        keyboard.receive(*code);
        keyboard.receive(static_cast<std::uint8_t>(*code | machine::scan::release));
        // Looked at only after both press and release, so a keystroke caused by either would be
        // found.
        EXPECT_FALSE(keyboard.buffer().peek()) << SDL_GetScancodeName(modifier);
    }
    // F11, F12, Pause and Right Ctrl are the window's; the PC's keyboard has none of them.
    for (const SDL_Scancode key : {SDL_SCANCODE_F11, SDL_SCANCODE_F12, SDL_SCANCODE_PAUSE, SDL_SCANCODE_RCTRL,
                                   SDL_SCANCODE_LGUI, SDL_SCANCODE_APPLICATION})
        EXPECT_FALSE(frontends::pc_scan_code(key)) << SDL_GetScancodeName(key);
}

TEST(WindowKeys, HostKeysAreThoseThePcLacksOrRightCtrlWithAKey)
{
    using frontends::HostAction;
    struct Case {
        const char* name;
        SDL_Scancode key;
        bool right_ctrl;
        // Empty means that the window leaves the key alone.
        std::optional<HostAction> action;
    };
    // Several keys stand here twice, with Right Ctrl and without: Space pauses with it and is
    // declined without it. A combination with no action, such as Right Ctrl+Q, is declined too.
    const Case cases[] = {
        {"F11", SDL_SCANCODE_F11, false, HostAction::fullscreen},
        {"Right Ctrl+Enter", SDL_SCANCODE_RETURN, true, HostAction::fullscreen},
        {"Right Ctrl+keypad Enter", SDL_SCANCODE_KP_ENTER, true, HostAction::fullscreen},
        {"F12", SDL_SCANCODE_F12, false, HostAction::screenshot},
        {"Pause", SDL_SCANCODE_PAUSE, false, HostAction::pause},
        {"Right Ctrl+Space", SDL_SCANCODE_SPACE, true, HostAction::pause},
        {"Right Ctrl+P", SDL_SCANCODE_P, true, HostAction::phosphor},
        {"Right Ctrl+H", SDL_SCANCODE_H, true, HostAction::help},
        {"Right Ctrl+1", SDL_SCANCODE_1, true, HostAction::sixteenth_speed},
        {"Right Ctrl+2", SDL_SCANCODE_2, true, HostAction::quarter_speed},
        {"Right Ctrl+3", SDL_SCANCODE_3, true, HostAction::pc_speed},
        {"Right Ctrl+4", SDL_SCANCODE_4, true, HostAction::at_speed},
        {"Right Ctrl+5", SDL_SCANCODE_5, true, HostAction::host_speed},
        {"Right Ctrl+6", SDL_SCANCODE_6, true, HostAction::turbo},
        // The grey keys beside the keypad, which the PC lacks, move through the run.
        {"Left", SDL_SCANCODE_LEFT, false, HostAction::frame_back},
        {"Right", SDL_SCANCODE_RIGHT, false, HostAction::frame_on},
        {"Down", SDL_SCANCODE_DOWN, false, HostAction::second_back},
        {"Up", SDL_SCANCODE_UP, false, HostAction::second_on},
        {"Page Down", SDL_SCANCODE_PAGEDOWN, false, HostAction::ten_seconds_back},
        {"Page Up", SDL_SCANCODE_PAGEUP, false, HostAction::ten_seconds_on},
        {"Home", SDL_SCANCODE_HOME, false, HostAction::to_start},
        {"End", SDL_SCANCODE_END, false, HostAction::to_latest},
        {"Right Ctrl+C", SDL_SCANCODE_C, true, HostAction::copy_moment},
        {"Right Ctrl+B", SDL_SCANCODE_B, true, HostAction::next_view},
        {"Right Ctrl+R", SDL_SCANCODE_R, true, HostAction::card_panel},
        {"B", SDL_SCANCODE_B, false, std::nullopt},
        {"R", SDL_SCANCODE_R, false, std::nullopt},
        // The PC's own keys stay the PC's, Alt and plain Enter among them, and the keypad's cursor keys.
        {"Keypad 4", SDL_SCANCODE_KP_4, false, std::nullopt},
        {"Keypad 7", SDL_SCANCODE_KP_7, false, std::nullopt},
        {"Enter", SDL_SCANCODE_RETURN, false, std::nullopt},
        {"P", SDL_SCANCODE_P, false, std::nullopt},
        {"1", SDL_SCANCODE_1, false, std::nullopt},
        {"Space", SDL_SCANCODE_SPACE, false, std::nullopt},
        {"Right Ctrl+Q", SDL_SCANCODE_Q, true, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frontends::host_action(c.key, c.right_ctrl), c.action) << c.name;
        // A declined key without a PC code would do nothing anywhere. The reverse does not hold:
        // Space and 1 have PC codes and also an action under Right Ctrl, so a PC code alone does
        // not tell whose key it is.
        if (!c.action) {
            EXPECT_TRUE(frontends::pc_scan_code(c.key)) << c.name << " does not reach the PC";
        }
    }
}

TEST(WindowKeys, TheHelpNamesEveryHostAction)
{
    using frontends::HostAction;
    // One help entry can carry several actions, so they are gathered into a set before any is
    // looked for; an action named by two entries does no harm.
    std::set<HostAction> helped;
    for (const frontends::HostKey& key : frontends::host_keys()) {
        EXPECT_FALSE(std::string(key.keys).empty());
        EXPECT_FALSE(std::string(key.what).empty()) << key.keys;
        helped.insert(key.actions.begin(), key.actions.end());
    }
    // This list is written out by hand, so an action added to HostAction is covered only once it
    // is added here as well.
    for (const HostAction action :
         {HostAction::fullscreen, HostAction::screenshot, HostAction::pause, HostAction::phosphor, HostAction::help,
          HostAction::sixteenth_speed, HostAction::quarter_speed, HostAction::pc_speed, HostAction::at_speed,
          HostAction::host_speed, HostAction::turbo, HostAction::frame_back, HostAction::frame_on,
          HostAction::second_back, HostAction::second_on, HostAction::ten_seconds_back, HostAction::ten_seconds_on,
          HostAction::to_start, HostAction::to_latest, HostAction::copy_moment, HostAction::next_view,
          HostAction::card_panel})
        EXPECT_TRUE(helped.contains(action)) << "action " << static_cast<int>(action) << " is not in the help";
}

}  // namespace
