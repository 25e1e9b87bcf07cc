#pragma once
// The values the system writes to the adapter's ports.
#include <cstdint>

#include "seam/card_ports.hpp"

namespace adapter {

inline constexpr std::uint8_t allow_graphics_and_page1 = card_port::allow_graphics | card_port::allow_page1;  // 03h
// Graphics, blink and page 1 (A2h), and the same with video enabled (AAh).
inline constexpr std::uint8_t graphics_page1_video_off = card_port::graphics | card_port::blink_enable | card_port::page1;
inline constexpr std::uint8_t graphics_page1_video_on = graphics_page1_video_off | card_port::video_enable;
static_assert(allow_graphics_and_page1 == 0x03 && graphics_page1_video_off == 0xA2 && graphics_page1_video_on == 0xAA);

inline constexpr int frames_to_settle = 5;  // frames waited with video off after a mode change

inline constexpr std::uint16_t page1_words = 0x4000;  // 32 KiB of page 1 as 16-bit words

// The CRT controller's registers 0 to 15 for 720 x 348 graphics.
inline constexpr std::uint8_t crtc_graphics_table[16] = {
    0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57,
    0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

inline constexpr std::uint8_t bios_monochrome_text_mode = 0x07;  // 80 x 25 monochrome text

}  // namespace adapter
