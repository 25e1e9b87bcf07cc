#include "machine/card.hpp"

#include <algorithm>
#include <cstring>

namespace machine {

namespace {

// The controller answers on every port from 3B0h to 3B7h: even ones select, odd ones carry data.
constexpr std::uint16_t crtc_ports_first = 0x3B0, crtc_ports_last = 0x3B7;
constexpr bool is_crtc_port(std::uint16_t port) { return port >= crtc_ports_first && port <= crtc_ports_last; }
constexpr bool is_crtc_index_port(std::uint16_t port) { return is_crtc_port(port) && !(port & 1); }
constexpr bool is_crtc_data_port(std::uint16_t port) { return is_crtc_port(port) && (port & 1); }

// The 6845's register widths: writes keep only the bits a register has.
constexpr std::uint8_t crtc_register_mask[crtc::count] = {
    0xFF, 0xFF, 0xFF, 0x0F, 0x7F, 0x1F, 0x7F, 0x7F, 0x03,
    0x1F, 0x7F, 0x1F, 0x3F, 0xFF, 0x3F, 0xFF, 0x3F, 0xFF,
};

constexpr std::uint8_t undriven_bus = 0xFF;
constexpr std::uint32_t memory_address_mask = 0x1FFF;  // 2 x MA within one bank
constexpr std::uint32_t bank_size = 0x2000;

}  // namespace

Card::Card() = default;

void Card::write_port(std::uint16_t port, std::uint8_t value)
{
    if (port == card_port::config_switch) {
        config_ = value & (card_port::allow_graphics | card_port::allow_page1);
    } else if (port == card_port::mode_control) {
        mode_ = value;
    } else if (is_crtc_index_port(port)) {
        crtc_index_ = value & 0x1F;
    } else if (is_crtc_data_port(port)) {
        if (crtc_index_ < crtc::light_pen_high) crtc_[crtc_index_] = value & crtc_register_mask[crtc_index_];
    }
}

std::uint8_t Card::read_port(std::uint16_t port, bool in_vertical_sync) const
{
    if (port == card_port::status) return in_vertical_sync ? card_port::vertical_sync : 0x00;
    if (is_crtc_data_port(port) && crtc_index_ >= crtc::cursor_address_high && crtc_index_ < crtc::count)
        return crtc_[crtc_index_];
    return undriven_bus;
}

FrameTiming Card::frame_timing() const
{
    const int dots_per_character = graphics() ? dots_per_graphics_character : dots_per_text_character;
    const std::uint64_t dots_per_line = static_cast<std::uint64_t>(dots_per_character) * (crtc_[crtc::horizontal_total] + 1u);
    const std::uint64_t lines_per_row = crtc_[crtc::max_scan_line] + 1u;
    const std::uint64_t lines = (crtc_[crtc::vertical_total] + 1u) * lines_per_row + crtc_[crtc::vertical_adjust];
    const std::uint64_t sync_line = crtc_[crtc::vertical_sync_row] * lines_per_row;
    FrameTiming timing;
    timing.length = dots_per_line * lines;
    timing.vsync_start = std::min(sync_line, lines) * dots_per_line;
    timing.vsync_end = std::min(sync_line + vertical_sync_lines, lines) * dots_per_line;
    return timing;
}

void Card::scan_out(Picture& picture) const
{
    const int characters = crtc_[crtc::horizontal_displayed];
    const int lines_per_row = crtc_[crtc::max_scan_line] + 1;
    const int width = characters * (graphics() ? dots_per_graphics_character : dots_per_text_character);
    const int height = crtc_[crtc::vertical_displayed] * lines_per_row;
    if (picture.width != width || picture.height != height) picture.resize(width, height);
    if (!video_enabled() || !graphics()) {
        std::fill(picture.bits.begin(), picture.bits.end(), std::uint8_t{0});
        return;
    }
    // Graphics: a character is one word; scan line RA of a row comes from bank RA mod 4.
    const std::uint32_t page_base = showing_page1() ? page_size : 0;
    const std::uint32_t start = (crtc_[crtc::start_address_high] << 8) | crtc_[crtc::start_address_low];
    std::uint8_t* out = picture.bits.data();
    for (int row = 0; row < crtc_[crtc::vertical_displayed]; ++row) {
        const std::uint32_t row_address = start + static_cast<std::uint32_t>(row * characters);
        for (int line = 0; line < lines_per_row; ++line) {
            const std::uint32_t bank = page_base + bank_size * static_cast<std::uint32_t>(line % 4);
            std::uint8_t* dest = out + static_cast<std::size_t>((row * lines_per_row + line) * picture.stride);
            const std::uint32_t first = (2 * row_address) & memory_address_mask;
            if (first + 2u * static_cast<std::uint32_t>(characters) <= bank_size) {
                std::memcpy(dest, memory_.data() + bank + first, 2u * static_cast<std::size_t>(characters));
                continue;
            }
            for (int c = 0; c < characters; ++c) {
                const std::uint32_t address = (2 * (row_address + static_cast<std::uint32_t>(c))) & memory_address_mask;
                dest[2 * c] = memory_[bank + address];
                dest[2 * c + 1] = memory_[bank + address + 1];
            }
        }
    }
}

}  // namespace machine
