#include "machine/bios.hpp"

#include "machine/machine.hpp"
#include "seam/pc.hpp"

namespace machine {

namespace {

constexpr std::uint8_t text_video_off = 0x01;  // 80 columns, video off while the mode is set
constexpr std::uint8_t text_video_on = 0x29;   // 80 columns, video on, blink
constexpr std::uint8_t crtc_text_table[16] = {
    0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19,
    0x02, 0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00,
};
constexpr int text_columns = 80;
constexpr std::uint32_t text_words = 2048;
constexpr std::uint8_t blank_character = 0x20;
constexpr std::uint8_t normal_attribute = 0x07;

}  // namespace

void Bios::power_on()
{
    mode_ = 0;
    cursors_.fill({});
}

void Bios::set_video_mode(std::uint8_t mode)
{
    if (mode != monochrome_text_mode) return;
    mode_ = mode;
    card_.write_port(card_port::mode_control, text_video_off);
    for (std::uint8_t reg = 0; reg < 16; ++reg) {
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
    if (page >= pages) return;
    cursors_[page] = {row, column};
    if (page != shown_page) return;
    const auto address = static_cast<std::uint16_t>(row * text_columns + column);
    card_.write_port(card_port::crtc_index, crtc::cursor_address_high);
    card_.write_port(card_port::crtc_data, static_cast<std::uint8_t>(address >> 8));
    card_.write_port(card_port::crtc_index, crtc::cursor_address_low);
    card_.write_port(card_port::crtc_data, static_cast<std::uint8_t>(address));
}

}  // namespace machine

namespace pc {

void bios_set_video_mode(std::uint8_t mode)
{
    machine::Machine& pc = machine::installed_machine();
    pc.bios().set_video_mode(mode);  // the screen goes dark as the call begins
    detail::advance(pc.costs().bios_set_mode);
    if (pc.trace() != nullptr) pc.trace()->set_video_mode(mode);
}

void bios_set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column)
{
    machine::Machine& pc = machine::installed_machine();
    detail::advance(pc.costs().bios_set_cursor);
    pc.bios().set_cursor(page, row, column);
    if (pc.trace() != nullptr) pc.trace()->set_cursor(page, row, column);
}

}  // namespace pc
