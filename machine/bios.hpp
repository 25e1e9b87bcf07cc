#pragma once
// The PC BIOS services the demonstration calls: video (interrupt 10h,
// functions 00h and 02h) and keyboard (interrupt 16h, functions 00h and 01h).
#include <array>
#include <cstdint>
#include <optional>

#include "machine/card.hpp"
#include "machine/keyboard.hpp"

namespace machine {

class Bios {
public:
    static constexpr std::uint8_t monochrome_text_mode = 0x07;
    static constexpr int pages = 8;
    static constexpr std::uint8_t shown_page = 0;  // a monochrome card shows page 0 only

    Bios(Card& card, Keyboard& keyboard) : card_(card), keyboard_(keyboard) {}

    // Only mode 07h exists on a monochrome card; other modes change nothing.
    void set_video_mode(std::uint8_t mode);
    void set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column);

    std::uint8_t video_mode() const { return mode_; }
    struct Cursor {
        std::uint8_t row = 0, column = 0;
        bool operator==(const Cursor&) const = default;
    };
    Cursor cursor(int page) const { return cursors_[static_cast<std::size_t>(page)]; }

    bool key_waiting() const { return keyboard_.buffer().peek().has_value(); }
    std::optional<Keystroke> read_key() { return keyboard_.buffer().pop(); }

private:
    Card& card_;
    Keyboard& keyboard_;
    std::uint8_t mode_ = 0;
    std::array<Cursor, pages> cursors_{};
};

}  // namespace machine
