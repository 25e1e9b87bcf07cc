/*
 * Sets the adapter's mode through its ports and the BIOS: graphics_mode keeps video off while it
 * loads the CRT controller, blanks page 1 and waits for the sync to settle, and text_mode leaves
 * the mode change to the BIOS.
 */
#include "display/modes.hpp"

#include "display/adapter.hpp"
#include "seam/pc.hpp"

namespace {

void wait_for_sync_level(bool high)
{
    pc::PortPoll status(card_port::status);
    while (((status.read() & card_port::vertical_sync) != 0) != high) {
    }
}

}  // namespace

void graphics_mode()
{
    pc::port_write(card_port::config_switch, adapter::allow_graphics_and_page1);
    pc::port_write(card_port::mode_control, adapter::graphics_page1_video_off);
    for (std::uint8_t reg = 0; reg < 16; ++reg) {
        pc::port_write(card_port::crtc_index, reg);
        pc::port_write(card_port::crtc_data, adapter::crtc_graphics_table[reg]);
    }
    clear_screen();
    // No time-out: the card's sync is what ends the wait.
    for (int frame = 0; frame < adapter::frames_to_settle; ++frame) {
        // Waiting for high and then low counts a pulse once; the high wait alone could return five
        // times within one pulse.
        wait_for_sync_level(true);
        wait_for_sync_level(false);
    }
    pc::port_write(card_port::mode_control, adapter::graphics_page1_video_on);
}

void clear_screen() { pc::store_zero_words(0, adapter::page1_words); }

void text_mode()
{
    pc::bios_set_video_mode(adapter::bios_monochrome_text_mode);
    set_cursor(0, 0);
}

void set_cursor(std::int16_t row, std::int16_t column)
{
    pc::bios_set_cursor(0, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column));
}
