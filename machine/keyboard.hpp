#pragma once
// The PC's keyboard as the BIOS sees it: scan codes from the keyboard (set 1:
// a make code, or a break code with bit 7 set), the shift states the BIOS
// keeps, and the 16-word buffer that holds up to 15 keystrokes.
#include <array>
#include <cstdint>
#include <optional>

namespace machine {

struct Keystroke {
    std::uint8_t scan_code = 0;
    std::uint8_t character = 0;
    std::uint16_t word() const { return static_cast<std::uint16_t>(scan_code << 8 | character); }
    bool operator==(const Keystroke&) const = default;
};

// The keystroke the PC's keyboard gives for a character typed on its US
// layout, for hosts that deliver characters rather than key positions.
std::optional<Keystroke> keystroke_for_character(char32_t character);

class KeyboardBuffer {
public:
    static constexpr int capacity = 15;  // one of the 16 words always stays free

    // False, and the keystroke dropped, when the buffer is full.
    bool push(Keystroke keystroke);
    std::optional<Keystroke> peek() const;
    std::optional<Keystroke> pop();
    int size() const { return (tail_ - head_ + slots) % slots; }

private:
    static constexpr int slots = 16;
    std::array<Keystroke, slots> words_{};
    int head_ = 0;
    int tail_ = 0;
};

namespace scan {
inline constexpr std::uint8_t escape = 0x01;
inline constexpr std::uint8_t backspace = 0x0E;
inline constexpr std::uint8_t tab = 0x0F;
inline constexpr std::uint8_t enter = 0x1C;
inline constexpr std::uint8_t control = 0x1D;
inline constexpr std::uint8_t left_shift = 0x2A;
inline constexpr std::uint8_t right_shift = 0x36;
inline constexpr std::uint8_t alt = 0x38;
inline constexpr std::uint8_t space = 0x39;
inline constexpr std::uint8_t caps_lock = 0x3A;
inline constexpr std::uint8_t f1 = 0x3B;  // F1 to F10 follow in order
inline constexpr std::uint8_t num_lock = 0x45;
inline constexpr std::uint8_t scroll_lock = 0x46;
inline constexpr std::uint8_t home = 0x47;
inline constexpr std::uint8_t up = 0x48;
inline constexpr std::uint8_t page_up = 0x49;
inline constexpr std::uint8_t left = 0x4B;
inline constexpr std::uint8_t right = 0x4D;
inline constexpr std::uint8_t end = 0x4F;
inline constexpr std::uint8_t down = 0x50;
inline constexpr std::uint8_t page_down = 0x51;
inline constexpr std::uint8_t insert = 0x52;
inline constexpr std::uint8_t del = 0x53;
inline constexpr std::uint8_t release = 0x80;  // set in a break code
}  // namespace scan

class Keyboard {
public:
    // One scan code from the keyboard, as the BIOS keyboard interrupt takes it:
    // shift and lock keys change the shift state, releases are passed over,
    // and any other make code becomes a keystroke in the buffer.
    void receive(std::uint8_t scan_code);
    // A keystroke already translated by the host, placed in the buffer.
    void type(Keystroke keystroke) { buffer_.push(keystroke); }

    KeyboardBuffer& buffer() { return buffer_; }
    const KeyboardBuffer& buffer() const { return buffer_; }

private:
    KeyboardBuffer buffer_;
    bool left_shift_ = false, right_shift_ = false, control_ = false, alt_ = false;
    bool caps_lock_ = false, num_lock_ = false, scroll_lock_ = false;
};

}  // namespace machine
