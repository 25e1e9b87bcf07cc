#pragma once
// An independent model of what the drawing routines must write, taken from
// the rules of the frame-buffer layout, the line walk's closed forms and the
// circle steps, and written with plain division and search instead of the
// system's shifts, error terms and square roots.
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

inline constexpr int screen_width = 720;
inline constexpr int screen_height = 348;

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

// Byte offset in page 1 and bit mask of an on-screen pixel.
int offset_of(int x, int y);
int mask_of(int x);

// The pixels of a line in write order: max(dx, dy) + 1 of them.
std::vector<Point> reference_line(int x1, int y1, int x2, int y2);
// The pixel writes of one circle, eight a step, duplicates included.
std::vector<Point> reference_circle(int xc, int yc, int r, double aspect);

// Trace lines ("or OOOO MM", "and OOOO MM") for pixel writes in order.
std::vector<std::string> writes(const std::vector<Point>& pixels, const char* kind);
void append(std::vector<std::string>& to, const std::vector<std::string>& more);

// The four edges of a box outline, in the order the box routines draw them.
std::vector<Point> reference_box(int x1, int y1, int x2, int y2);

// The pixels the other box routines write, in order: a solid fill column by
// column, every third row and the last, every fourth column and the last, and
// the interior strictly inside the outline column by column.
std::vector<Point> reference_fill(int x1, int y1, int x2, int y2);
std::vector<Point> reference_hatch_rows(int x1, int y1, int x2, int y2);
std::vector<Point> reference_hatch_columns(int x1, int y1, int x2, int y2);
std::vector<Point> reference_interior(int x1, int y1, int x2, int y2);

}  // namespace test_support
