#pragma once
// Straight lines, walked pixel by pixel through page 1 from the first point.
#include <cstdint>

// What a line routine keeps of its last call.
struct line_state {
    std::int16_t start_x;
    std::int16_t start_y;
    std::int8_t step_x;  // +1 right, -1 left; slanted lines only
    std::int8_t step_y;  // +1 down, -1 up; slanted lines only
};

extern line_state draw_state;   // used by draw_line only
extern line_state erase_state;  // used by erase_line only

void draw_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void erase_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
