#pragma once
// The monochrome graphics card's I/O ports and the bits they carry, as the
// card decodes them and as the program writes them.
#include <cstdint>

namespace card_port {

inline constexpr std::uint16_t config_switch = 0x3BF;  // what mode control may select
inline constexpr std::uint16_t mode_control = 0x3B8;   // graphics, video enable, blink, page
inline constexpr std::uint16_t crtc_index = 0x3B4;     // selects a CRT controller register; also 3B0h, 3B2h, 3B6h
inline constexpr std::uint16_t crtc_data = 0x3B5;      // the selected register; also 3B1h, 3B3h, 3B7h
inline constexpr std::uint16_t status = 0x3BA;         // bit 7 follows the vertical sync

// Configuration switch bits.
inline constexpr std::uint8_t allow_graphics = 0x01;
inline constexpr std::uint8_t allow_page1 = 0x02;  // and maps B800h-BFFFh
// Mode control bits.
inline constexpr std::uint8_t graphics = 0x02;
inline constexpr std::uint8_t video_enable = 0x08;
inline constexpr std::uint8_t blink_enable = 0x20;
inline constexpr std::uint8_t page1 = 0x80;
// Status bits.
inline constexpr std::uint8_t vertical_sync = 0x80;

}  // namespace card_port
