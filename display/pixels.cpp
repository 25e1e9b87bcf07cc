/*
 * Single-pixel operations that first move the shared pixel cursor to (x, y), then use page 1
 * through its offset and mask, so the cursor stays on the last pixel located.
 */
#include "display/pixels.hpp"

#include "seam/pc.hpp"

// The starting values are those of pixel (0, 0).
std::int16_t pixel_x = 0;
std::uint16_t pixel_offset = 0;
std::uint8_t pixel_mask = frame_buffer::leftmost_pixel;

void locate_pixel(std::int16_t x, std::int16_t y)
{
    pc::spend(pc::Work::locate_pixel);
    move_pixel_cursor(x, y);
}

std::uint16_t pixel_address(std::int16_t x, std::int16_t y)
{
    locate_pixel(x, y);
    return pixel_offset;
}

void set_pixel(std::int16_t x, std::int16_t y)
{
    locate_pixel(x, y);
    pc::or_page1(pixel_offset, pixel_mask);
}

void clear_pixel(std::int16_t x, std::int16_t y)
{
    locate_pixel(x, y);
    pc::and_not_page1(pixel_offset, pixel_mask);
}

std::int16_t test_pixel(std::int16_t x, std::int16_t y)
{
    locate_pixel(x, y);
    std::int16_t result = 0;
    // A set pixel gives -1, all bits set.
    if (pc::test_page1(pixel_offset, pixel_mask) != 0) result = -1;
    return result;
}
