/*
 * Two opposite corners give each box; the calls that fill, clear or hatch sort the coordinate they
 * step along.
 */
#pragma once
// Box outlines, interiors, fills and hatches: nothing but line calls.
#include <cstdint>

void draw_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void erase_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void clear_box_interior(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void fill_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// The last row is drawn even off the step: 10 to 15 gives 10, 13, 15.
void hatch_rows(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void hatch_columns(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
