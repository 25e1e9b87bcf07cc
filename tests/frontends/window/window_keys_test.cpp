// The window's keys reach the PC as its own scan codes, and through the
// emulated keyboard as its characters; modifiers alone never type.
#include <gtest/gtest.h>

#include <SDL_keyboard.h>

#include <initializer_list>

#include "frontends/window/window_keys.hpp"
#include "machine/keyboard.hpp"

namespace {

machine::Keystroke typed(const std::initializer_list<std::uint8_t> scan_codes)
{
    machine::Keyboard keyboard;
    for (const std::uint8_t code : scan_codes) keyboard.receive(code);
    const auto keystroke = keyboard.buffer().pop();
    EXPECT_TRUE(keystroke);
    EXPECT_FALSE(keyboard.buffer().peek()) << "one keystroke only";
    return keystroke.value_or(machine::Keystroke{});
}

TEST(WindowKeys, HostKeysReachThePcAsItsScanCodesAndCharacters)
{
    namespace scan = machine::scan;
    struct Case {
        SDL_Scancode key;
        bool shifted;
        machine::Keystroke expected;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, false, {0x1E, 'a'}}, {SDL_SCANCODE_A, true, {0x1E, 'A'}},
        {SDL_SCANCODE_Z, false, {0x2C, 'z'}}, {SDL_SCANCODE_1, true, {0x02, '!'}},
        {SDL_SCANCODE_0, false, {0x0B, '0'}}, {SDL_SCANCODE_SLASH, true, {0x35, '?'}},
        {SDL_SCANCODE_APOSTROPHE, false, {0x28, '\''}}, {SDL_SCANCODE_RETURN, false, {scan::enter, '\r'}},
        {SDL_SCANCODE_ESCAPE, false, {scan::escape, 0x1B}}, {SDL_SCANCODE_BACKSPACE, false, {scan::backspace, '\b'}},
        {SDL_SCANCODE_TAB, false, {scan::tab, '\t'}}, {SDL_SCANCODE_SPACE, false, {scan::space, ' '}},
        {SDL_SCANCODE_F1, false, {scan::f1, 0}}, {SDL_SCANCODE_F10, false, {0x44, 0}},
        {SDL_SCANCODE_UP, false, {scan::up, 0}}, {SDL_SCANCODE_PAGEDOWN, false, {scan::page_down, 0}},
    };
    for (const Case& c : cases) {
        const auto code = frontends::pc_scan_code(c.key);
        ASSERT_TRUE(code) << SDL_GetScancodeName(c.key);
        const machine::Keystroke keystroke =
            c.shifted ? typed({scan::left_shift, *code, static_cast<std::uint8_t>(*code | scan::release)})
                      : typed({*code, static_cast<std::uint8_t>(*code | scan::release)});
        EXPECT_EQ(keystroke, c.expected) << SDL_GetScancodeName(c.key);
    }
}

TEST(WindowKeys, ModifiersAloneNeverTypeAndPcLessKeysHaveNoCode)
{
    for (const SDL_Scancode modifier : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT,
                                        SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_SCROLLLOCK}) {
        const auto code = frontends::pc_scan_code(modifier);
        ASSERT_TRUE(code) << SDL_GetScancodeName(modifier);
        machine::Keyboard keyboard;
        keyboard.receive(*code);
        keyboard.receive(static_cast<std::uint8_t>(*code | machine::scan::release));
        EXPECT_FALSE(keyboard.buffer().peek()) << SDL_GetScancodeName(modifier);
    }
    // F11 and F12 are the window's hotkeys; the PC's keyboard has neither.
    for (const SDL_Scancode key : {SDL_SCANCODE_F11, SDL_SCANCODE_F12, SDL_SCANCODE_LGUI, SDL_SCANCODE_APPLICATION})
        EXPECT_FALSE(frontends::pc_scan_code(key)) << SDL_GetScancodeName(key);
}

}  // namespace
