/*
 * Assigns starting values to the drawing globals, replacing whatever earlier drawing left in them.
 */
#include "driver/program.hpp"

#include "display/pixels.hpp"
#include "lines/lines.hpp"
#include "shapes/circles.hpp"

void load_program()
{
    pixel_x = 0;
    pixel_offset = 0;
    pixel_mask = frame_buffer::leftmost_pixel;
    draw_state = {};
    erase_state = {};
    circle_aspect = initial_circle_aspect;
}
