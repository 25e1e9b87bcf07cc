/*
 * Sorts the host's keys by two separate lookups over constant tables: one finds the host's own
 * actions, the other the code sent to the PC. Neither knows of the other, and the PC's lookup is
 * not told of the modifier: Return with Right Ctrl held is fullscreen in the first and still Enter
 * in the second. A caller therefore has to ask for the host action first and pass on only the keys
 * that have none. The help's list is a third table, kept in step with the bindings by hand.
 */
#include "frontends/window/window_keys.hpp"

#include <array>

#include "machine/keyboard.hpp"

namespace frontends {

namespace {

// One host key and the make code it stands for. Several host keys may share a code, as both Alt
// keys do.
struct KeyPosition {
    SDL_Scancode host;
    std::uint8_t pc;
};

namespace scan = machine::scan;

// Indexed by the distance from SDL_SCANCODE_A, so the order is the alphabet's and not the
// keyboard's: Q is entry 16, which holds 0x10.
constexpr std::array<std::uint8_t, 26> letters = {  // A to Z
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The keys that no run of consecutive scancodes covers. A key absent here and from the ranges in
// pc_scan_code yields no code, as with Right Ctrl, F11, F12 and Pause.
constexpr KeyPosition others[] = {
    {SDL_SCANCODE_RETURN, scan::enter}, {SDL_SCANCODE_ESCAPE, scan::escape},
    {SDL_SCANCODE_BACKSPACE, scan::backspace}, {SDL_SCANCODE_TAB, scan::tab},
    {SDL_SCANCODE_SPACE, scan::space}, {SDL_SCANCODE_MINUS, 0x0C}, {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_CAPSLOCK, scan::caps_lock},
    {SDL_SCANCODE_NUMLOCKCLEAR, scan::num_lock}, {SDL_SCANCODE_SCROLLLOCK, scan::scroll_lock},
    {SDL_SCANCODE_LCTRL, scan::control},  // Right Ctrl is the host's
    {SDL_SCANCODE_LSHIFT, scan::left_shift}, {SDL_SCANCODE_RSHIFT, scan::right_shift},
    {SDL_SCANCODE_LALT, scan::alt}, {SDL_SCANCODE_RALT, scan::alt},
    // The PC's cursor keys are the keypad's.
    {SDL_SCANCODE_HOME, scan::home}, {SDL_SCANCODE_UP, scan::up}, {SDL_SCANCODE_PAGEUP, scan::page_up},
    {SDL_SCANCODE_LEFT, scan::left}, {SDL_SCANCODE_RIGHT, scan::right}, {SDL_SCANCODE_END, scan::end},
    {SDL_SCANCODE_DOWN, scan::down}, {SDL_SCANCODE_PAGEDOWN, scan::page_down},
    {SDL_SCANCODE_INSERT, scan::insert}, {SDL_SCANCODE_DELETE, scan::del},
    {SDL_SCANCODE_KP_7, scan::home}, {SDL_SCANCODE_KP_8, scan::up}, {SDL_SCANCODE_KP_9, scan::page_up},
    {SDL_SCANCODE_KP_4, scan::left}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, scan::right},
    {SDL_SCANCODE_KP_1, scan::end}, {SDL_SCANCODE_KP_2, scan::down}, {SDL_SCANCODE_KP_3, scan::page_down},
    {SDL_SCANCODE_KP_0, scan::insert}, {SDL_SCANCODE_KP_PERIOD, scan::del},
    {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_KP_DIVIDE, 0x35}, {SDL_SCANCODE_KP_ENTER, scan::enter},
};

struct HostBinding {
    SDL_Scancode key;
    bool with_modifier;  // Right Ctrl held
    HostAction action;
};

// A binding without the modifier takes its key from the PC altogether, so only keys without a PC
// code stand here with false.
constexpr HostBinding host_bindings[] = {
    {SDL_SCANCODE_F11, false, HostAction::fullscreen}, {SDL_SCANCODE_RETURN, true, HostAction::fullscreen},
    {SDL_SCANCODE_KP_ENTER, true, HostAction::fullscreen}, {SDL_SCANCODE_F12, false, HostAction::screenshot},
    {SDL_SCANCODE_PAUSE, false, HostAction::pause}, {SDL_SCANCODE_SPACE, true, HostAction::pause},
    {SDL_SCANCODE_P, true, HostAction::phosphor}, {SDL_SCANCODE_H, true, HostAction::help},
    {SDL_SCANCODE_1, true, HostAction::sixteenth_speed}, {SDL_SCANCODE_2, true, HostAction::quarter_speed},
    {SDL_SCANCODE_3, true, HostAction::pc_speed}, {SDL_SCANCODE_4, true, HostAction::at_speed},
    {SDL_SCANCODE_5, true, HostAction::host_speed}, {SDL_SCANCODE_6, true, HostAction::turbo},
};

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// good. A new action needs an entry here as well as a binding above, or the help will not show it.
const std::vector<HostKey>& host_keys()
{
    static const std::vector<HostKey> keys = {
        {"F11, Right Ctrl+Enter", "fullscreen or a window", {HostAction::fullscreen}},
        {"F12", "save the card's picture as a PNG", {HostAction::screenshot}},
        {"Pause, Right Ctrl+Space", "pause or go on", {HostAction::pause}},
        {"Right Ctrl+P", "the next phosphor colour", {HostAction::phosphor}},
        {"Right Ctrl+1 to 6", "1/16 or 1/4 of the pc, pc, at, host, turbo",
         {HostAction::sixteenth_speed, HostAction::quarter_speed, HostAction::pc_speed, HostAction::at_speed,
          HostAction::host_speed, HostAction::turbo}},
        {"Right Ctrl+H", "this help", {HostAction::help}},
    };
    return keys;
}

std::optional<HostAction> host_action(SDL_Scancode key, bool modifier_held)
{
    // The modifier is demanded where the binding asks for it and ignored elsewhere: F11 acts with
    // or without Right Ctrl, while Space alone finds nothing and stays the PC's.
    for (const HostBinding& binding : host_bindings)
        if (binding.key == key && (!binding.with_modifier || modifier_held)) return binding.action;
    return std::nullopt;
}

std::optional<std::uint8_t> pc_scan_code(SDL_Scancode key)
{
    // SDL numbers A to Z without gaps, which keeps the index between 0 and 25.
    if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) return letters[static_cast<std::size_t>(key - SDL_SCANCODE_A)];
    // The digit row: 1 to 9, then 0, as on both keyboards.
    if (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_0) return static_cast<std::uint8_t>(0x02 + (key - SDL_SCANCODE_1));
    // F1 to F10 are consecutive on both sides, so F10 gives scan::f1 + 9. F11 and F12 lie outside
    // the range and fall through to nullopt.
    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) return static_cast<std::uint8_t>(scan::f1 + (key - SDL_SCANCODE_F1));
    for (const KeyPosition& position : others)
        if (position.host == key) return position.pc;
    return std::nullopt;
}

}  // namespace frontends
