#pragma once
// Page 1's layout, the pixel cursor and the single-pixel operations.
//
// Scan line y lies in bank y mod 4 (each 2000h bytes), row y div 4 of it,
// 90 bytes a row; pixel x is bit 80h >> (x mod 8) of byte x div 8.
#include <cstdint>

#include "seam/pc.hpp"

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

// The pixel cursor moved to (x, y) by the address rule; the processor's work
// is charged by the locate that calls it.
inline void move_pixel_cursor(std::int16_t x, std::int16_t y)
{
    pixel_x = x;
    // Coordinates are taken as their 16-bit patterns: every shift is unsigned.
    const auto ux = static_cast<std::uint16_t>(pixel_x);
    const auto uy = static_cast<std::uint16_t>(y);
    const auto bank_part = static_cast<std::uint16_t>((uy & 3u) * frame_buffer::bank_size);
    const auto row_part = static_cast<std::uint16_t>((uy >> 2) * frame_buffer::bytes_per_row);
    const auto byte_part = static_cast<std::uint16_t>(ux >> 3);
    pixel_offset = static_cast<std::uint16_t>(bank_part + row_part + byte_part);
    pixel_mask = static_cast<std::uint8_t>(frame_buffer::leftmost_pixel >> (ux & 7u));
}

// The same operations inside a run of page 1 accesses, for the routines that
// make many in a row: the same address and the same access, with the page
// and the clock held in registers.
inline void locate_pixel(pc::Page1Run& page, std::int16_t x, std::int16_t y)
{
    page.spend(pc::Work::locate_pixel);
    move_pixel_cursor(x, y);
}

inline std::uint16_t pixel_address(pc::Page1Run& page, std::int16_t x, std::int16_t y)
{
    locate_pixel(page, x, y);
    return pixel_offset;
}

inline void set_pixel(pc::Page1Run& page, std::int16_t x, std::int16_t y)
{
    locate_pixel(page, x, y);
    page.or_byte(pixel_offset, pixel_mask);
}

inline void clear_pixel(pc::Page1Run& page, std::int16_t x, std::int16_t y)
{
    locate_pixel(page, x, y);
    page.and_not_byte(pixel_offset, pixel_mask);
}
