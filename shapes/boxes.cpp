#include "shapes/boxes.hpp"

#include <utility>

#include "lines/lines.hpp"

namespace {

constexpr std::int16_t hatch_row_step = 3;
constexpr std::int16_t hatch_column_step = 4;

void put_in_order(std::int16_t& low, std::int16_t& high)
{
    if (low > high) std::swap(low, high);
}

std::int16_t next(std::int16_t value, std::int16_t step) { return static_cast<std::int16_t>(value + step); }

}  // namespace

void draw_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    draw_line(x1, y1, x2, y1);
    draw_line(x1, y1, x1, y2);
    draw_line(x2, y1, x2, y2);
    draw_line(x2, y2, x1, y2);
}

void erase_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    erase_line(x1, y1, x2, y1);
    erase_line(x1, y1, x1, y2);
    erase_line(x2, y1, x2, y2);
    erase_line(x2, y2, x1, y2);
}

// A box less than three scan lines tall has no interior rows: its columns get
// no erase line, so that the outline stays whole.
void clear_box_interior(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    put_in_order(x1, x2);
    put_in_order(y1, y2);
    if (x2 - x1 < 2 || y2 - y1 < 2) return;
    const std::int16_t left = next(x1, 1), right = next(x2, -1);
    const std::int16_t top = next(y1, 1), bottom = next(y2, -1);
    for (std::int16_t x = left; x <= right; x = next(x, 1)) {
        erase_line(x, top, x, bottom);
    }
}

// In the loops below the last column or row ends the loop: a step past 7FFFh
// would wrap to a negative coordinate that is again below the bound, and the
// loop would never end for a box at the edge of the 16-bit range. On every
// box the program draws, the loop's own test ends it at the same place.
void fill_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    put_in_order(x1, x2);
    for (std::int16_t x = x1; x <= x2; x = next(x, 1)) {
        draw_line(x, y1, x, y2);
        if (x == x2) break;
    }
}

void hatch_rows(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    put_in_order(y1, y2);
    for (std::int16_t y = y1; y <= y2; y = next(y, hatch_row_step)) {
        draw_line(x1, y, x2, y);
        if (y > y2 - hatch_row_step) break;
    }
    draw_line(x1, y2, x2, y2);
}

void hatch_columns(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    put_in_order(x1, x2);
    for (std::int16_t x = x1; x <= x2; x = next(x, hatch_column_step)) {
        draw_line(x, y1, x, y2);
        if (x > x2 - hatch_column_step) break;
    }
    draw_line(x2, y1, x2, y2);
}
