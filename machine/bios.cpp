/*
 * Emulates the video BIOS by programming the card's ports and writing its text memory directly.
 * The class remembers the mode, a cursor for each page and a bell count, while the functions in pc
 * wrap it for the running program, adding the time a call costs and a trace entry. Teletype output
 * goes through set_cursor, so the remembered cursor and the card's registers move together.
 */
#include "machine/bios.hpp"

#include <cstring>

#include "machine/detail/services.hpp"
#include "seam/pc.hpp"

namespace machine {

namespace {

constexpr std::uint8_t text_video_off = 0x01;  // 80 columns, video off while the mode is set
constexpr std::uint8_t text_video_on = 0x29;   // 80 columns, video on, blink
constexpr std::uint8_t crtc_text_table[16] = {
    0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19,
    0x02, 0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00,
};
// 4,096 bytes, all that text mode reads; the screen's 2,000 cells leave 48 words beyond it,
// blanked too.
constexpr std::uint32_t text_words = 2048;
constexpr std::uint8_t blank_character = 0x20;
constexpr std::uint8_t normal_attribute = 0x07;
constexpr std::uint8_t bell = 0x07, backspace = 0x08, line_feed = 0x0A, carriage_return = 0x0D;

}  // namespace

void Bios::power_on()
{
    mode_ = 0;
    cursors_.fill({});
    bells_ = 0;
}

void Bios::set_video_mode(std::uint8_t mode)
{
    if (mode != monochrome_text_mode) return;
    mode_ = mode;
    card_.write_port(card_port::mode_control, text_video_off);
    for (std::uint8_t reg = 0; reg < 16; ++reg) {
        // The index port selects the register the next data write reaches, so the two writes must
        // stay paired in this order.
        card_.write_port(card_port::crtc_index, reg);
        card_.write_port(card_port::crtc_data, crtc_text_table[reg]);
    }
    std::uint8_t* text = card_.memory();
    for (std::uint32_t word = 0; word < text_words; ++word) {
        text[2 * word] = blank_character;
        text[2 * word + 1] = normal_attribute;
    }
    cursors_.fill({});
    card_.write_port(card_port::mode_control, text_video_on);
}

void Bios::set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column)
{
    // A page out of range is ignored, but row and column are stored unchecked. A hidden page's
    // cursor is only remembered.
    if (page >= pages) return;
    cursors_[page] = {row, column};
    if (page == shown_page) write_cursor_address(row, column);
}

void Bios::write_cursor_address(int row, int column)
{
    // The controller counts cells, not bytes: row 24, column 79 is 1999, or 7CFh, sent as 07h and
    // CFh.
    const auto address = static_cast<std::uint16_t>(row * columns + column);
    card_.write_port(card_port::crtc_index, crtc::cursor_address_high);
    card_.write_port(card_port::crtc_data, static_cast<std::uint8_t>(address >> 8));
    card_.write_port(card_port::crtc_index, crtc::cursor_address_low);
    card_.write_port(card_port::crtc_data, static_cast<std::uint8_t>(address));
}

// Relies on the stored cursor lying within 80 by 25, since the edge tests below compare for
// equality.
void Bios::teletype(std::uint8_t character)
{
    const Cursor cursor = cursors_[shown_page];
    int row = cursor.row, column = cursor.column;
    bool new_line = false;
    switch (character) {
    case bell: ++bells_; return;
    case backspace: column = column > 0 ? column - 1 : 0; break;
    case carriage_return: column = 0; break;
    case line_feed: new_line = true; break;
    default: {
        const auto cell = static_cast<std::size_t>(row * columns + column);
        card_.memory()[2 * cell] = character;
        // The wrap happens as column 79 is filled, not at the next character, so a character at
        // row 24, column 79 scrolls at once.
        if (++column == columns) {
            column = 0;
            new_line = true;
        }
    }
    }
    if (new_line && ++row == rows) {
        row = rows - 1;
        // The new row takes its attribute from the bottom row's cell at the cursor's new column,
        // read before the scroll: column 0 after a wrap, the unchanged column after a line feed.
        scroll_up(card_.memory()[2 * (row * columns + column) + 1]);
    }
    set_cursor(shown_page, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column));
}

// Function 06h by one line over the whole screen: rows 1 to 24 move up a
// row; the new bottom row is spaces in `attribute`.
void Bios::scroll_up(std::uint8_t attribute)
{
    std::uint8_t* text = card_.memory();
    constexpr std::size_t row_bytes = 2 * columns;
    // Source and destination overlap, hence memmove.
    std::memmove(text, text + row_bytes, row_bytes * (rows - 1));
    for (int column = 0; column < columns; ++column) {
        text[row_bytes * (rows - 1) + 2 * column] = blank_character;
        text[row_bytes * (rows - 1) + 2 * column + 1] = attribute;
    }
}

}  // namespace machine

namespace pc {

void bios_set_video_mode(std::uint8_t mode)
{
    const auto pc = machine::detail::installed_machine();
    pc.bios().set_video_mode(mode);  // the screen goes dark as the call begins
    detail::advance(pc.costs().bios_set_mode);
    if (pc.trace() != nullptr) pc.trace()->set_video_mode(mode);
}

void bios_set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column)
{
    const auto pc = machine::detail::installed_machine();
    // The time passes before the cursor moves, the reverse of the mode call, so a frame ending
    // meanwhile still has the old position.
    detail::advance(pc.costs().bios_set_cursor);
    pc.bios().set_cursor(page, row, column);
    if (pc.trace() != nullptr) pc.trace()->set_cursor(page, row, column);
}

}  // namespace pc
