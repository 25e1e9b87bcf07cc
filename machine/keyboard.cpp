/*
 * Turns key input into BIOS keystrokes, a scan code paired with a character, and hands them to the
 * program through a ring buffer. Raw scan codes go through Keyboard::receive, which tracks the
 * shift and lock states and looks characters up in two tables indexed by scan code;
 * keystroke_for_character searches the same tables the other way, from character to key. The
 * interrupt 16h functions at the end take emulated time for each call, then peek at or pop the
 * installed machine's buffer.
 */
#include "machine/keyboard.hpp"

#include <cctype>

#include "machine/detail/services.hpp"
#include "seam/pc.hpp"

namespace machine {

namespace {

// Characters of the US layout by scan code, without and with Shift; 0 where
// the key gives no character.
constexpr char plain_layout[] =
    "\0\x1b" "1234567890-=\b\t"
    "qwertyuiop[]\r\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 \0"
    "\0\0\0\0\0\0\0\0\0\0\0\0"
    "789-456+1230.";
// Must keep the same order as plain_layout, since one scan code indexes both. The keypad part is
// the same in both because Num Lock, not the table, decides what those keys give.
constexpr char shifted_layout[] =
    "\0\x1b" "!@#$%^&*()_+\b\0"
    "QWERTYUIOP{}\r\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 \0"
    "\0\0\0\0\0\0\0\0\0\0\0\0"
    "789-456+1230.";

constexpr std::uint8_t keypad_first = 0x47;
constexpr std::uint8_t keypad_last = 0x53;
// Less one for the string's terminator, which belongs to no key; the last entry is then
// keypad_last, 0x53.
constexpr std::uint8_t layout_size = sizeof plain_layout - 1;
static_assert(sizeof plain_layout == sizeof shifted_layout && layout_size == 0x54);
constexpr std::uint8_t shift_tab_character = 0;
constexpr std::uint8_t control_letter_base = 0x40;  // Ctrl+A gives 01h
constexpr std::uint8_t shifted_f1 = 0x54, control_f1 = 0x5E, alt_f1 = 0x68;

bool is_letter(std::uint8_t scan_code)
{
    return scan_code < layout_size && std::isalpha(static_cast<unsigned char>(plain_layout[scan_code]));
}

}  // namespace

std::optional<Keystroke> keystroke_for_character(char32_t character)
{
    if (character == 0x7F) character = '\b';  // terminals send DEL for Backspace
    // Control characters are Ctrl with a letter, except those that have keys of their own.
    if (character >= 0x01 && character <= 0x1A && character != '\b' && character != '\t' && character != '\r' &&
        character != '\n') {
        // For 03h, 'c' - 'a' + 1 is 3, so the result is scan code 2Eh with character 03h.
        for (std::uint8_t code = 0; code < layout_size; ++code)
            if (is_letter(code) && static_cast<char32_t>(plain_layout[code] - 'a' + 1) == character)
                return Keystroke{code, static_cast<std::uint8_t>(character)};
    }
    // The Enter key is in the tables as a carriage return only.
    if (character == '\n') character = '\r';
    // The plain layout goes first, so '*' is found on its own key, 37h, before Shift+8. Stopping
    // short of the keypad gives digits their top-row codes.
    for (const char* layout : {plain_layout, shifted_layout})
        for (std::uint8_t code = 1; code < keypad_first; ++code)
            if (layout[code] != 0 && static_cast<char32_t>(static_cast<unsigned char>(layout[code])) == character)
                return Keystroke{code, static_cast<std::uint8_t>(character)};
    return std::nullopt;
}

bool KeyboardBuffer::push(Keystroke keystroke)
{
    const int next = (tail_ + 1) % slots;
    // Equal indices mean empty, so the tail may never catch up with the head: with head 0 and tail
    // 15, next is 0 and the push fails with 15 held.
    if (next == head_) return false;
    words_[static_cast<std::size_t>(tail_)] = keystroke;
    tail_ = next;
    return true;
}

std::optional<Keystroke> KeyboardBuffer::peek() const
{
    if (head_ == tail_) return std::nullopt;
    return words_[static_cast<std::size_t>(head_)];
}

std::optional<Keystroke> KeyboardBuffer::pop()
{
    auto keystroke = peek();
    if (keystroke) head_ = (head_ + 1) % slots;
    return keystroke;
}

void Keyboard::receive(std::uint8_t scan_code)
{
    const bool released = (scan_code & scan::release) != 0;
    const auto code = static_cast<std::uint8_t>(scan_code & ~scan::release);
    switch (code) {
    case scan::left_shift: left_shift_ = !released; return;
    case scan::right_shift: right_shift_ = !released; return;
    case scan::control: control_ = !released; return;
    case scan::alt: alt_ = !released; return;
    // Lock keys toggle on the press alone; acting on the release too would undo it.
    case scan::caps_lock: if (!released) caps_lock_ = !caps_lock_; return;
    case scan::num_lock: if (!released) num_lock_ = !num_lock_; return;
    case scan::scroll_lock: if (!released) scroll_lock_ = !scroll_lock_; return;
    default: break;
    }
    // Past here the code is a press within the tables, so the lookups below need no bounds test.
    if (released || code >= layout_size) return;

    const bool shift = left_shift_ || right_shift_;
    if (code >= scan::f1 && code < scan::f1 + 10) {
        const int index = code - scan::f1;
        std::uint8_t reported = code;
        // Alt wins over Ctrl, and Ctrl over Shift. F3 has index 2: 3Dh alone, 56h with Shift, 60h
        // with Ctrl, 6Ah with Alt.
        if (alt_) reported = static_cast<std::uint8_t>(alt_f1 + index);
        else if (control_) reported = static_cast<std::uint8_t>(control_f1 + index);
        else if (shift) reported = static_cast<std::uint8_t>(shifted_f1 + index);
        buffer_.push({reported, 0});
        return;
    }
    if (alt_) {
        buffer_.push({code, 0});
        return;
    }
    if (control_) {
        // Capitals less 40h give the control codes, 'C' (43h) becoming 03h, whatever Caps Lock
        // says. Keys not listed here give no keystroke with Ctrl.
        if (is_letter(code))
            buffer_.push({code, static_cast<std::uint8_t>(shifted_layout[code] - control_letter_base)});
        else if (code == scan::enter) buffer_.push({code, '\n'});
        else if (code == scan::escape || code == scan::space) buffer_.push({code, static_cast<std::uint8_t>(plain_layout[code])});
        return;
    }
    if (code >= keypad_first && code <= keypad_last) {
        // Keypad: digits with Num Lock (Shift inverts it), else cursor keys.
        const bool digits = num_lock_ != shift;
        const char character = plain_layout[code];
        // Minus and plus have no cursor meaning, so they keep their characters in either state.
        const bool always_character = character == '-' || character == '+';
        buffer_.push({code, static_cast<std::uint8_t>(digits || always_character ? character : 0)});
        return;
    }
    // The shifted table holds 0 for Tab, which the test further down would drop, so this case has
    // to come first.
    if (code == scan::tab && shift) {
        buffer_.push({code, shift_tab_character});
        return;
    }
    // Caps Lock affects letters alone, and Shift reverses it: with both, A gives 'a' while 1 still
    // gives '!'.
    const bool upper = is_letter(code) ? shift != caps_lock_ : shift;
    const char character = (upper ? shifted_layout : plain_layout)[code];
    if (character == 0) return;
    buffer_.push({code, static_cast<std::uint8_t>(character)});
}

}  // namespace machine

// The BIOS keyboard service, interrupt 16h.
namespace pc {

bool bios_key_waiting()
{
    const auto pc = machine::detail::installed_machine();
    detail::advance(pc.costs().bios_keyboard);
    // Comes before the peek, so that the answer reflects whatever the hook does.
    pc.before_key_check();
    const bool waiting = pc.keyboard().buffer().peek().has_value();
    if (pc.trace() != nullptr) pc.trace()->key_check(waiting);
    return waiting;
}

std::uint16_t bios_read_key()
{
    const auto pc = machine::detail::installed_machine();
    detail::advance(pc.costs().bios_keyboard);
    // As the BIOS does, waits for a keystroke when none is there.
    while (!pc.keyboard().buffer().peek()) detail::advance(pc.costs().bios_keyboard);
    // The loop ends only once a keystroke is there, so the result of pop can be used unchecked.
    // The scan code fills the high byte: 'a' reads as 1E61h.
    const std::uint16_t keystroke = pc.keyboard().buffer().pop()->word();
    if (pc.trace() != nullptr) pc.trace()->key_read(keystroke);
    return keystroke;
}

}  // namespace pc
