#pragma once
// The adapter's ports and the values the system writes to them.
#include <cstdint>

namespace adapter {

inline constexpr std::uint16_t config_switch_port = 0x3BF;  // enables graphics and page 1
inline constexpr std::uint16_t mode_control_port = 0x3B8;   // graphics, video enable, blink, page
inline constexpr std::uint16_t crtc_index_port = 0x3B4;     // selects a CRT controller register
inline constexpr std::uint16_t crtc_data_port = 0x3B5;      // writes the selected register
inline constexpr std::uint16_t status_port = 0x3BA;         // bit 7 follows the vertical sync

inline constexpr std::uint8_t allow_graphics_and_page1 = 0x03;
inline constexpr std::uint8_t graphics_page1_video_off = 0xA2;  // graphics, blink, page 1
inline constexpr std::uint8_t graphics_page1_video_on = 0xAA;   // the same with video enabled
inline constexpr std::uint8_t vertical_sync_bit = 0x80;

inline constexpr int frames_to_settle = 5;  // frames waited with video off after a mode change

inline constexpr std::uint16_t page1_words = 0x4000;  // 32 KiB of page 1 as 16-bit words

// The CRT controller's registers 0 to 15 for 720 x 348 graphics.
inline constexpr std::uint8_t crtc_graphics_table[16] = {
    0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57,
    0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

inline constexpr std::uint8_t bios_monochrome_text_mode = 0x07;  // 80 x 25 monochrome text

}  // namespace adapter
