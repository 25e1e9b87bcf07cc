#pragma once
// The PC BIOS video service (interrupt 10h) as the demonstration uses it:
// mode 07h and the cursor.
#include <array>
#include <cstdint>

#include "machine/card.hpp"

namespace machine {

class Bios {
public:
    static constexpr std::uint8_t monochrome_text_mode = 0x07;
    static constexpr int pages = 8;
    static constexpr std::uint8_t shown_page = 0;  // a monochrome card shows page 0 only
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    explicit Bios(Card& card) : card_(card) {}

    // What the BIOS knows before it first sets a mode.
    void power_on();
    // Only mode 07h exists on a monochrome card; other modes change nothing.
    void set_video_mode(std::uint8_t mode);
    void set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column);
    // Function 0Eh, teletype output on the shown page: a character is written
    // at the cursor keeping the cell's attribute, and the cursor moves on;
    // CR, LF, BS and BEL move it or beep; the screen scrolls up from row 24.
    void teletype(std::uint8_t character);

    std::uint8_t video_mode() const { return mode_; }
    struct Cursor {
        std::uint8_t row = 0, column = 0;
        bool operator==(const Cursor&) const = default;
    };
    Cursor cursor(int page) const { return cursors_[static_cast<std::size_t>(page)]; }

    // Times the teletype has sounded the bell.
    std::uint64_t bells() const { return bells_; }

private:
    void write_cursor_address(int row, int column);
    void scroll_up(std::uint8_t attribute);

    Card& card_;
    std::uint64_t bells_ = 0;
    std::uint8_t mode_ = 0;
    std::array<Cursor, pages> cursors_{};
};

}  // namespace machine
