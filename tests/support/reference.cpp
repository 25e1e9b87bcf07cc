/*
 * Computes, pixel by pixel and in drawing order, what lines, circles, boxes, fills and hatches
 * should touch. The shapes other than the circle are built from reference_line, and writes turns
 * any point list into trace-style text. Order and repeated points are kept throughout, so lists
 * can be compared with a trace event by event.
 */
#include "tests/support/reference.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace test_support {

// For x 10, y 5 this gives 0x2000 + 90 + 1 = 0x205b, and mask_of gives 0x20, the third pixel from
// the left.
int offset_of(int x, int y) { return 0x2000 * (y % 4) + 90 * (y / 4) + x / 8; }
int mask_of(int x) { return 0x80 >> (x % 8); }

namespace {

int sign(int value) { return value < 0 ? -1 : 1; }

// Floor and ceiling of a non-negative fraction.
int floor_div(int numerator, int denominator) { return numerator / denominator; }
// Needs a numerator of at least zero and a positive denominator.
int ceil_div(int numerator, int denominator) { return (numerator + denominator - 1) / denominator; }

int integer_square_root(int value)
{
    int root = 0;
    while ((root + 1) * (root + 1) <= value) ++root;
    return root;
}

int truncated_product(int value, double factor)
{
    // Multiplying in long double, where it is wider than double, keeps rounding from lifting a
    // product to the next integer before the cut toward zero.
    return static_cast<int>(static_cast<long double>(value) * static_cast<long double>(factor));
}

}  // namespace

std::vector<Point> reference_line(int x1, int y1, int x2, int y2)
{
    std::vector<Point> pixels;
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int sx = sign(x2 - x1), sy = sign(y2 - y1);
    // Testing this first also covers a single point, which gives one pixel and never reaches the
    // divisions.
    if (x1 == x2) {
        for (int k = 0; k <= dy; ++k) pixels.push_back({x1, y1 + sy * k});
    } else if (y1 == y2) {
        for (int k = 0; k <= dx; ++k) pixels.push_back({x1 + sx * k, y1});
    } else if (dx >= dy) {
        // From (0,0) to (4,2) the rows are 0, 1, 1, 2, 2: the line steps sideways early because
        // fractions round up.
        for (int k = 0; k <= dx; ++k) pixels.push_back({x1 + sx * k, y1 + sy * ceil_div(k * dy, dx)});
    } else {
        // The start is added apart because the formula would already give column 1 at k = 0. From
        // (0,0) to (2,4) the columns are 0, 1, 1, 2, 2.
        pixels.push_back({x1, y1});
        for (int k = 1; k <= dy; ++k) pixels.push_back({x1 + sx * (floor_div((k - 1) * dx, dy) + 1), y1 + sy * k});
    }
    return pixels;
}

std::vector<Point> reference_circle(int xc, int yc, int r, double aspect)
{
    std::vector<Point> pixels;
    // Three quarters of the radius runs past the 45-degree point, so the mirrored arcs overlap and
    // some pixels repeat. At i = 0 each of the four extreme points also comes twice.
    const int limit = 3 * r / 4;
    for (int i = 0; i <= limit; ++i) {
        const int s = integer_square_root(r * r - i * i);
        // Only vertical distances are scaled by aspect; s and i stay unscaled across.
        const int sy = truncated_product(s, aspect);
        const int iy = truncated_product(i, aspect);
        for (const Point p : {Point{xc + i, yc + sy}, Point{xc - i, yc + sy}, Point{xc + i, yc - sy},
                              Point{xc - i, yc - sy}, Point{xc + s, yc + iy}, Point{xc - s, yc + iy},
                              Point{xc + s, yc - iy}, Point{xc - s, yc - iy}})
            pixels.push_back(p);
    }
    return pixels;
}

std::vector<std::string> writes(const std::vector<Point>& pixels, const char* kind)
{
    std::vector<std::string> lines;
    lines.reserve(pixels.size());
    char text[32];
    for (const Point& p : pixels) {
        std::snprintf(text, sizeof text, "%s %04x %02x", kind, offset_of(p.x, p.y), mask_of(p.x));
        lines.emplace_back(text);
    }
    return lines;
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

namespace {

void add_line(std::vector<Point>& pixels, int x1, int y1, int x2, int y2)
{
    const auto line = reference_line(x1, y1, x2, y2);
    pixels.insert(pixels.end(), line.begin(), line.end());
}

}  // namespace

// Sides go top, left, right, then bottom from x2 back to x1, when y1 is the top. Each side
// includes both ends, so corners are listed twice.
std::vector<Point> reference_box(int x1, int y1, int x2, int y2)
{
    std::vector<Point> pixels;
    add_line(pixels, x1, y1, x2, y1);
    add_line(pixels, x1, y1, x1, y2);
    add_line(pixels, x2, y1, x2, y2);
    add_line(pixels, x2, y2, x1, y2);
    return pixels;
}

std::vector<Point> reference_fill(int x1, int y1, int x2, int y2)
{
    std::vector<Point> pixels;
    // Columns run left to right whichever corner comes first, but each is drawn from y1 towards
    // y2.
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) add_line(pixels, x, y1, x, y2);
    return pixels;
}

std::vector<Point> reference_hatch_rows(int x1, int y1, int x2, int y2)
{
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    std::vector<Point> pixels;
    // Rows 0 to 7 give 0, 3, 6 and then 7. With rows 0 to 6 the loop already reaches the bottom,
    // so row 6 is listed twice.
    for (int y = top; y <= bottom; y += 3) add_line(pixels, x1, y, x2, y);
    add_line(pixels, x1, bottom, x2, bottom);
    return pixels;
}

std::vector<Point> reference_hatch_columns(int x1, int y1, int x2, int y2)
{
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    std::vector<Point> pixels;
    // Columns 0 to 10 give 0, 4, 8 and then the closing 10; a width that is a multiple of 4
    // repeats the right edge.
    for (int x = left; x <= right; x += 4) add_line(pixels, x, y1, x, y2);
    add_line(pixels, right, y1, right, y2);
    return pixels;
}

std::vector<Point> reference_interior(int x1, int y1, int x2, int y2)
{
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    std::vector<Point> pixels;
    // Corners (0,0) and (4,4) give x 1 to 3 and y 1 to 3, nine pixels. Sides less than 2 columns
    // apart give none.
    for (int x = std::min(x1, x2) + 1; x <= std::max(x1, x2) - 1; ++x) add_line(pixels, x, top + 1, x, bottom - 1);
    return pixels;
}

}  // namespace test_support
