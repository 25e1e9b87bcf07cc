/*
 * Looks up a host key in two independent ways: as a make code for the emulated PC, or as an action
 * for the host itself. Some keys have an answer in both, such as Enter with Right Ctrl held, so a
 * caller must settle which lookup comes first. Speed actions then go to speed_step_of, and
 * timeline actions to move_on_timeline, which drives the run session. The help list is written out
 * separately from the bindings, so a change to one needs a matching change to the other.
 */
#include "frontends/common/host_keys.hpp"

#include <array>

#include "frontends/common/run_session.hpp"
#include "machine/keyboard.hpp"

namespace frontends {

namespace {

// One host key and the make code it sends. Several host keys may share a code, as both Alt keys
// do, but a host key should have one row, since the search stops at the first match.
struct KeyPosition {
    std::uint16_t host;
    std::uint8_t pc;
};

namespace scan = machine::scan;

// USB usages of the keyboard page, for the keys the tables name.
namespace usb {
// pc_scan_code counts offsets from a, digit_1 and f1, so it relies on a to z, digit_1 to digit_0
// and f1 to f10 each being an unbroken run of usages. Zero comes after nine here, not before one.
inline constexpr std::uint16_t a = 0x04;
inline constexpr std::uint16_t b = 0x05;
inline constexpr std::uint16_t c = 0x06;
inline constexpr std::uint16_t h = 0x0B;
inline constexpr std::uint16_t p = 0x13;
inline constexpr std::uint16_t r = 0x15;
inline constexpr std::uint16_t z = 0x1D;
inline constexpr std::uint16_t digit_1 = 0x1E;
inline constexpr std::uint16_t digit_2 = 0x1F;
inline constexpr std::uint16_t digit_3 = 0x20;
inline constexpr std::uint16_t digit_4 = 0x21;
inline constexpr std::uint16_t digit_5 = 0x22;
inline constexpr std::uint16_t digit_6 = 0x23;
inline constexpr std::uint16_t digit_0 = 0x27;
inline constexpr std::uint16_t enter = 0x28;
inline constexpr std::uint16_t escape = 0x29;
inline constexpr std::uint16_t backspace = 0x2A;
inline constexpr std::uint16_t tab = 0x2B;
inline constexpr std::uint16_t space = 0x2C;
inline constexpr std::uint16_t minus = 0x2D;
inline constexpr std::uint16_t equals = 0x2E;
inline constexpr std::uint16_t left_bracket = 0x2F;
inline constexpr std::uint16_t right_bracket = 0x30;
inline constexpr std::uint16_t backslash = 0x31;
inline constexpr std::uint16_t non_us_hash = 0x32;
inline constexpr std::uint16_t semicolon = 0x33;
inline constexpr std::uint16_t apostrophe = 0x34;
inline constexpr std::uint16_t grave = 0x35;
inline constexpr std::uint16_t comma = 0x36;
inline constexpr std::uint16_t period = 0x37;
inline constexpr std::uint16_t slash = 0x38;
inline constexpr std::uint16_t caps_lock = 0x39;
inline constexpr std::uint16_t f1 = 0x3A;
inline constexpr std::uint16_t f10 = 0x43;
inline constexpr std::uint16_t f11 = 0x44;
inline constexpr std::uint16_t f12 = 0x45;
inline constexpr std::uint16_t scroll_lock = 0x47;
inline constexpr std::uint16_t pause = 0x48;
inline constexpr std::uint16_t insert = 0x49;
inline constexpr std::uint16_t home = 0x4A;
inline constexpr std::uint16_t page_up = 0x4B;
inline constexpr std::uint16_t del = 0x4C;
inline constexpr std::uint16_t end = 0x4D;
inline constexpr std::uint16_t page_down = 0x4E;
inline constexpr std::uint16_t right = 0x4F;
inline constexpr std::uint16_t left = 0x50;
inline constexpr std::uint16_t down = 0x51;
inline constexpr std::uint16_t up = 0x52;
inline constexpr std::uint16_t num_lock = 0x53;
inline constexpr std::uint16_t keypad_divide = 0x54;
inline constexpr std::uint16_t keypad_multiply = 0x55;
inline constexpr std::uint16_t keypad_minus = 0x56;
inline constexpr std::uint16_t keypad_plus = 0x57;
inline constexpr std::uint16_t keypad_enter = 0x58;
inline constexpr std::uint16_t keypad_1 = 0x59;
inline constexpr std::uint16_t keypad_2 = 0x5A;
inline constexpr std::uint16_t keypad_3 = 0x5B;
inline constexpr std::uint16_t keypad_4 = 0x5C;
inline constexpr std::uint16_t keypad_5 = 0x5D;
inline constexpr std::uint16_t keypad_6 = 0x5E;
inline constexpr std::uint16_t keypad_7 = 0x5F;
inline constexpr std::uint16_t keypad_8 = 0x60;
inline constexpr std::uint16_t keypad_9 = 0x61;
inline constexpr std::uint16_t keypad_0 = 0x62;
inline constexpr std::uint16_t keypad_period = 0x63;
inline constexpr std::uint16_t left_control = 0xE0;
inline constexpr std::uint16_t left_shift = 0xE1;
inline constexpr std::uint16_t left_alt = 0xE2;
// Right Ctrl's own usage has no constant because neither table has a row for it. Its state reaches
// host_action as modifier_held instead.
inline constexpr std::uint16_t right_shift = 0xE5;
inline constexpr std::uint16_t right_alt = 0xE6;
}  // namespace usb

// Indexed by usage minus usb::a. Set 1 numbers the keys along the rows of the keyboard, not by the
// alphabet, so a table is needed: Q, W and E are 0x10, 0x11 and 0x12, while A is 0x1E.
constexpr std::array<std::uint8_t, 26> letters = {  // A to Z
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Keys outside the three runs that pc_scan_code works out by arithmetic. A code repeats where
// several host keys stand for one PC key: slash and keypad_divide both send 0x35, and backslash
// and non_us_hash both send 0x2B. The grey arrows, Home, End, Page Up and Page Down have no row,
// so they produce no scan code, while the grey Insert and Delete do.
constexpr KeyPosition others[] = {
    {usb::enter, scan::enter}, {usb::escape, scan::escape},
    {usb::backspace, scan::backspace}, {usb::tab, scan::tab},
    {usb::space, scan::space}, {usb::minus, 0x0C}, {usb::equals, 0x0D},
    {usb::left_bracket, 0x1A}, {usb::right_bracket, 0x1B}, {usb::backslash, 0x2B},
    {usb::non_us_hash, 0x2B}, {usb::semicolon, 0x27}, {usb::apostrophe, 0x28},
    {usb::grave, 0x29}, {usb::comma, 0x33}, {usb::period, 0x34},
    {usb::slash, 0x35}, {usb::caps_lock, scan::caps_lock},
    {usb::num_lock, scan::num_lock}, {usb::scroll_lock, scan::scroll_lock},
    {usb::left_control, scan::control},  // Right Ctrl is the host's
    {usb::left_shift, scan::left_shift}, {usb::right_shift, scan::right_shift},
    {usb::left_alt, scan::alt}, {usb::right_alt, scan::alt},
    // The PC's cursor keys are the keypad's; the grey ones beside it are the timeline's.
    {usb::insert, scan::insert}, {usb::del, scan::del},
    {usb::keypad_7, scan::home}, {usb::keypad_8, scan::up}, {usb::keypad_9, scan::page_up},
    {usb::keypad_4, scan::left}, {usb::keypad_5, 0x4C}, {usb::keypad_6, scan::right},
    {usb::keypad_1, scan::end}, {usb::keypad_2, scan::down}, {usb::keypad_3, scan::page_down},
    {usb::keypad_0, scan::insert}, {usb::keypad_period, scan::del},
    {usb::keypad_minus, 0x4A}, {usb::keypad_plus, 0x4E}, {usb::keypad_multiply, 0x37},
    {usb::keypad_divide, 0x35}, {usb::keypad_enter, scan::enter},
};

struct HostBinding {
    std::uint16_t key;
    // False means the modifier is ignored, not that it must be up: F12 takes a screenshot with
    // Right Ctrl held as well.
    bool with_modifier;  // Right Ctrl held
    HostAction action;
};

// Each key has one row, so the order does not matter at present. If a key were given one row with
// the modifier and one without, the row with it would have to come first, because the other
// matches in both cases.
constexpr HostBinding host_bindings[] = {
    {usb::f11, false, HostAction::fullscreen}, {usb::enter, true, HostAction::fullscreen},
    {usb::keypad_enter, true, HostAction::fullscreen}, {usb::f12, false, HostAction::screenshot},
    {usb::pause, false, HostAction::pause}, {usb::space, true, HostAction::pause},
    {usb::p, true, HostAction::phosphor}, {usb::h, true, HostAction::help},
    {usb::digit_1, true, HostAction::sixteenth_speed}, {usb::digit_2, true, HostAction::quarter_speed},
    {usb::digit_3, true, HostAction::pc_speed}, {usb::digit_4, true, HostAction::at_speed},
    {usb::digit_5, true, HostAction::host_speed}, {usb::digit_6, true, HostAction::turbo},
    {usb::left, false, HostAction::frame_back}, {usb::right, false, HostAction::frame_on},
    {usb::down, false, HostAction::second_back}, {usb::up, false, HostAction::second_on},
    {usb::page_down, false, HostAction::ten_seconds_back}, {usb::page_up, false, HostAction::ten_seconds_on},
    {usb::home, false, HostAction::to_start}, {usb::end, false, HostAction::to_latest},
    {usb::c, true, HostAction::copy_moment},
    {usb::b, true, HostAction::next_view}, {usb::r, true, HostAction::card_panel},
};

}  // namespace

const std::vector<HostKey>& host_keys()
{
    // Built on the first call and kept until the program exits, so callers may hold on to the
    // reference. One entry can cover several actions when its keys are explained together, as the
    // six speeds are.
    static const std::vector<HostKey> keys = {
        {"F11, Right Ctrl+Enter", "fullscreen or a window", {HostAction::fullscreen}},
        {"F12", "save the card's picture as a PNG", {HostAction::screenshot}},
        {"Pause, Right Ctrl+Space", "pause or go on", {HostAction::pause}},
        {"Right Ctrl+P", "the next phosphor colour", {HostAction::phosphor}},
        {"Right Ctrl+1 to 6", "1/16 or 1/4 of the pc, pc, at, host, turbo",
         {HostAction::sixteenth_speed, HostAction::quarter_speed, HostAction::pc_speed, HostAction::at_speed,
          HostAction::host_speed, HostAction::turbo}},
        {"Left, Right", "a frame back or on (pauses)", {HostAction::frame_back, HostAction::frame_on}},
        {"Down, Up", "a second back or on", {HostAction::second_back, HostAction::second_on}},
        {"Page Down, Page Up", "ten seconds back or on", {HostAction::ten_seconds_back, HostAction::ten_seconds_on}},
        {"Home, End", "the start, the furthest moment reached", {HostAction::to_start, HostAction::to_latest}},
        {"Right Ctrl+C", "copy the command line that opens this moment", {HostAction::copy_moment}},
        {"Right Ctrl+B", "the picture, the card's memory (banks), both", {HostAction::next_view}},
        {"Right Ctrl+R", "the card's registers and beam", {HostAction::card_panel}},
        {"Right Ctrl+H", "this help", {HostAction::help}},
    };
    return keys;
}

// Enter without the modifier passes its row by and ends as nullopt, leaving it to the PC; with the
// modifier it gives fullscreen. A key with no row gives nullopt whether or not the modifier is
// held.
std::optional<HostAction> host_action(std::uint16_t usage, bool modifier_held)
{
    for (const HostBinding& binding : host_bindings)
        if (binding.key == usage && (!binding.with_modifier || modifier_held)) return binding.action;
    return std::nullopt;
}

// Tries the letters, the digit row and the function keys by offset before searching the table.
// Usage 0x06 is 2 past usb::a and gives letters[2], 0x2E; digit_5 is 4 past digit_1 and gives
// 0x06; digit_0 is 9 past it and gives 0x0B. The modifier plays no part here, so a key held with
// Right Ctrl still has its code.
std::optional<std::uint8_t> pc_scan_code(std::uint16_t usage)
{
    if (usage >= usb::a && usage <= usb::z) return letters[static_cast<std::size_t>(usage - usb::a)];
    // The digit row: 1 to 9, then 0, as on both keyboards.
    if (usage >= usb::digit_1 && usage <= usb::digit_0) return static_cast<std::uint8_t>(0x02 + (usage - usb::digit_1));
    // F10 lies nine past F1 in both numberings, so one offset serves. F11 and F12 fall outside the
    // range and have no table row either, so they end as nullopt.
    if (usage >= usb::f1 && usage <= usb::f10) return static_cast<std::uint8_t>(scan::f1 + (usage - usb::f1));
    for (const KeyPosition& position : others)
        if (position.host == usage) return position.pc;
    return std::nullopt;
}

// The default serves pc_speed and also every action that is not a speed. Callers must therefore
// pick out the speed actions first, or an unrelated key would choose the PC's speed without any
// sign of a mistake.
SpeedStep speed_step_of(HostAction action)
{
    switch (action) {
    case HostAction::sixteenth_speed: return SpeedStep::sixteenth;
    case HostAction::quarter_speed: return SpeedStep::quarter;
    case HostAction::at_speed: return SpeedStep::at;
    case HostAction::host_speed: return SpeedStep::host;
    case HostAction::turbo: return SpeedStep::turbo;
    default: return SpeedStep::pc;
    }
}

// Hands back the session's own answer unchanged. Negative steps go back and positive ones forward,
// counted in frames by step and in seconds by step_seconds. An action outside the timeline leaves
// the session alone and also returns an empty string, which reads as success, so callers must sort
// the actions beforehand.
std::string move_on_timeline(HostAction action, RunSession& session)
{
    switch (action) {
    case HostAction::frame_back: return session.step(-1);
    case HostAction::frame_on: return session.step(1);
    case HostAction::second_back: return session.step_seconds(-1);
    case HostAction::second_on: return session.step_seconds(1);
    case HostAction::ten_seconds_back: return session.step_seconds(-10);
    case HostAction::ten_seconds_on: return session.step_seconds(10);
    case HostAction::to_start: return session.seek(0);
    case HostAction::to_latest: return session.seek_latest();
    default: return {};
    }
}

}  // namespace frontends
