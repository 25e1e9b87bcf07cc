/*
 * Plays one cycle of the demonstration: twenty-two scenes of pixels, lines, boxes and circles on
 * page 1. Figures are tables of coordinates or stepped boxes and radii, and the loops over them
 * take the drawing routine as a parameter, so one walk serves both to draw and to erase. run_cycle
 * fixes the order, and several scenes work on what earlier ones left on the screen. Graphics mode
 * must already be set, since scene 1 draws before any mode change here. The circle scenes also
 * share the global circle_aspect, which is put back at the end.
 */
#include "driver/cycle.hpp"

#include <cstdint>

#include "display/modes.hpp"
#include "display/pixels.hpp"
#include "driver/pause.hpp"
#include "lines/lines.hpp"
#include "shapes/boxes.hpp"
#include "shapes/circles.hpp"

namespace {

using coordinate = std::int16_t;
using line_routine = void (*)(coordinate, coordinate, coordinate, coordinate);
using pixel_routine = void (*)(coordinate, coordinate);
using circle_routine = void (*)(coordinate, coordinate, std::int32_t);

constexpr coordinate screen_width = 720;
constexpr coordinate screen_height = 348;

// Single pixels along six runs, each from its low end to its high end.
struct pixel_run {
    bool row;           // a row at `at`, else a column at `at`
    coordinate at;
};
// The centre row and column come first, then the top, left, bottom and right edges. Runs that
// cross share a pixel, which is set or cleared twice to the same effect.
constexpr pixel_run pixel_runs[] = {
    {true, 173}, {false, 359}, {true, 0}, {false, 0}, {true, 347}, {false, 719},
};

struct rectangle {
    coordinate x1, y1, x2, y2;
};

// The line grid: the screen's edges, its centre and quarter lines, both diagonals.
constexpr rectangle line_grid[] = {
    {0, 0, 719, 0},     {0, 0, 0, 347},     {0, 347, 719, 347}, {719, 0, 719, 347},
    {0, 173, 719, 173}, {359, 0, 359, 347}, {0, 87, 719, 87},   {0, 260, 719, 260},
    {180, 0, 180, 347}, {539, 0, 539, 347}, {0, 0, 719, 347},   {0, 347, 719, 0},
};

// The corner boxes, whose edges lie on the grid.
constexpr rectangle top_left{0, 0, 180, 87};
constexpr rectangle top_right{539, 0, 719, 87};
constexpr rectangle bottom_left{0, 260, 180, 347};
constexpr rectangle bottom_right{539, 260, 719, 347};
constexpr rectangle corner_boxes[] = {top_left, top_right, bottom_left, bottom_right};

constexpr coordinate centre_x = 360, centre_y = 174;
constexpr coordinate nested_step_x = 12, nested_step_y = 6;
constexpr std::uint16_t nested_passes = 3;

constexpr rectangle moving_box{0, 154, 40, 194};
constexpr coordinate moving_step = 5;
// Exclusive limits for a box's right edge: from x2 = 40 in steps of 5, the last box drawn ends at
// 715 under the first and at 375 under the second.
constexpr coordinate across_bound = 719, middle_bound = 380;
constexpr std::uint16_t moving_pause = 300;

constexpr rectangle filled_box{0, 170, 15, 178};
constexpr coordinate filled_step = 10;
constexpr std::uint16_t filled_pause = 250;

constexpr double aspect_step = 0.333333;
// Allows three passes, at about 1/3, 2/3 and 1; the next value, 1.333332, ends the loop.
constexpr double aspect_bound = 1.1;
// Exclusive, so radius 120 is still drawn with either step: 0, 30 and so on to 120 makes five
// circles, 0, 20 and so on to 120 makes seven.
constexpr std::int16_t radius_bound = 121;
constexpr std::int16_t passing_radius_step = 30, standing_radius_step = 20;

void call(line_routine routine, const rectangle& r) { routine(r.x1, r.y1, r.x2, r.y2); }

void for_each_run_pixel(pixel_routine routine)
{
    for (const pixel_run& run : pixel_runs) {
        // A row varies x over the width and a column varies y over the height.
        const coordinate length = run.row ? screen_width : screen_height;
        for (coordinate i = 0; i < length; ++i) {
            if (run.row) routine(i, run.at);
            else routine(run.at, i);
        }
    }
}

void for_each_grid_line(line_routine routine)
{
    for (const rectangle& line : line_grid) call(routine, line);
}

void for_each_corner_box(line_routine routine)
{
    for (const rectangle& box : corner_boxes) call(routine, box);
}

// Boxes growing from the centre by 12 pixels a side across and 6 down, until
// one would leave the screen.
void for_each_nested_box(line_routine routine)
{
    rectangle box{centre_x, centre_y, centre_x, centre_y};
    // Testing the right and bottom is enough, because the box stays centred: x1 = 720 - x2 and y1
    // = 348 - y2. The height ends the loop, after 29 boxes: the last runs from (24, 6) to (696,
    // 342), and the next would have y2 = 348.
    while (box.x2 < screen_width && box.y2 < screen_height) {
        call(routine, box);
        box.x1 = static_cast<coordinate>(box.x1 - nested_step_x);
        box.x2 = static_cast<coordinate>(box.x2 + nested_step_x);
        box.y1 = static_cast<coordinate>(box.y1 - nested_step_y);
        box.y2 = static_cast<coordinate>(box.y2 + nested_step_y);
    }
}

void sweep_nested_boxes()
{
    std::uint16_t pass = 0;
    do {
        // All 29 boxes stand together before the first is erased, again from the centre outwards.
        for_each_nested_box(draw_box);
        for_each_nested_box(erase_box);
        ++pass;
    } while (pass < nested_passes);
}

void sweep_moving_box(coordinate bound)
{
    // A copy, so each sweep starts again from the left edge.
    rectangle box = moving_box;
    while (box.x2 < bound) {
        call(draw_box, box);
        busy_wait(moving_pause);
        // Erased before the step, while box still holds the coordinates it was drawn with.
        call(erase_box, box);
        box.x1 = static_cast<coordinate>(box.x1 + moving_step);
        box.x2 = static_cast<coordinate>(box.x2 + moving_step);
    }
}

void sweep_filled_box()
{
    rectangle box = filled_box;
    while (box.x2 < across_bound) {
        call(fill_box, box);
        busy_wait(filled_pause);
        call(erase_box, box);
        // Outline and interior are cleared separately, both before the step: a box 16 pixels wide
        // moves by 10, so it shares six columns with the next.
        call(clear_box_interior, box);
        box.x1 = static_cast<coordinate>(box.x1 + filled_step);
        box.x2 = static_cast<coordinate>(box.x2 + filled_step);
    }
}

void for_each_radius(std::int16_t step, circle_routine routine)
{
    for (std::int16_t r = 0; r < radius_bound; r = static_cast<std::int16_t>(r + step))
        routine(centre_x, centre_y, r);
}

// Circles at three heights: each pass draws and erases a few at once, then
// leaves seven standing and erases them in the same order.
void sweep_circles()
{
    circle_aspect = aspect_step;
    while (circle_aspect < aspect_bound) {
        for (std::int16_t r = 0; r < radius_bound; r = static_cast<std::int16_t>(r + passing_radius_step)) {
            draw_circle(centre_x, centre_y, r);
            erase_circle(centre_x, centre_y, r);
        }
        for_each_radius(standing_radius_step, draw_circle);
        for_each_radius(standing_radius_step, erase_circle);
        // Changed only once the pass's circles are erased: the aspect is no argument of the circle
        // routines, and erasing has to retrace the points that were drawn.
        circle_aspect = circle_aspect + aspect_step;
    }
}

}  // namespace

void run_cycle()
{
    delay();
    for_each_run_pixel(set_pixel);                       // scene 1
    delay();
    for_each_run_pixel(clear_pixel);                     // scene 2
    delay();
    for_each_grid_line(draw_line);                       // scene 3
    delay();
    for_each_grid_line(erase_line);                      // scene 4
    delay();
    draw_box(0, 0, 719, 347);                            // scene 5
    delay();
    clear_screen();                                      // scene 6
    delay();
    for_each_corner_box(draw_box);                       // scene 7
    call(hatch_columns, top_left);
    call(hatch_rows, top_right);
    call(hatch_rows, bottom_left);
    call(hatch_columns, bottom_right);
    delay();
    // The interiors go first; the outlines stay until scene 9.
    for_each_corner_box(clear_box_interior);             // scene 8
    delay();
    for_each_corner_box(erase_box);                      // scene 9
    delay();
    // Besides blanking the page, this turns video off and waits five frames before the picture
    // returns.
    graphics_mode();                                     // scene 10
    delay();
    for_each_grid_line(draw_line);                       // scene 11
    delay();
    // Cuts the diagonals out of the corners and keeps the grid lines that form the boxes' edges.
    for_each_corner_box(clear_box_interior);             // scene 12
    delay();
    call(fill_box, top_left);                            // scene 13
    call(hatch_columns, top_right);
    call(hatch_rows, bottom_left);
    call(fill_box, bottom_right);
    delay();
    graphics_mode();                                     // scene 14
    // From here on no delay separates the scenes; the moving and filled boxes have their own busy
    // waits.
    sweep_nested_boxes();                                // scene 15
    sweep_moving_box(across_bound);                      // scene 16
    sweep_filled_box();                                  // scene 17
    sweep_moving_box(middle_bound);                      // scene 18
    // These boxes stay up until scene 20 clears the page.
    for_each_nested_box(draw_box);                       // scene 19
    clear_screen();                                      // scene 20
    sweep_circles();                                     // scene 21
    // sweep_circles leaves the aspect at about 1.33, which later circles would otherwise inherit.
    circle_aspect = initial_circle_aspect;               // scene 22
}
