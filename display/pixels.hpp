#pragma once
// Page 1's layout, the pixel cursor and the single-pixel operations.
//
// Scan line y lies in bank y mod 4 (each 2000h bytes), row y div 4 of it,
// 90 bytes a row; pixel x is bit 80h >> (x mod 8) of byte x div 8.
#include <cstdint>

namespace frame_buffer {
inline constexpr std::uint16_t bank_size = 0x2000;
inline constexpr std::uint16_t bytes_per_row = 90;
inline constexpr std::uint8_t leftmost_pixel = 0x80;
inline constexpr std::uint8_t rightmost_pixel = 0x01;
}  // namespace frame_buffer

// The pixel cursor: the last pixel located, shared with the line routines.
extern std::int16_t pixel_x;
extern std::uint16_t pixel_offset;
extern std::uint8_t pixel_mask;

void locate_pixel(std::int16_t x, std::int16_t y);
std::uint16_t pixel_address(std::int16_t x, std::int16_t y);
void set_pixel(std::int16_t x, std::int16_t y);
void clear_pixel(std::int16_t x, std::int16_t y);
std::int16_t test_pixel(std::int16_t x, std::int16_t y);
