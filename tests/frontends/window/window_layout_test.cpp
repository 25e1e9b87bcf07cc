// Where the picture goes in a window of any size: the largest rectangle of
// the chosen shape, centred, blown up by whole numbers so every row is as tall.
#include <gtest/gtest.h>

#include "frontends/window/window_layout.hpp"

namespace {

TEST(WindowLayout, FillsTheLargestRectangleOfTheChosenShapeWithEvenRows)
{
    struct Case {
        int window_width, window_height;
        frontends::LayoutChoice choice;
        frontends::PictureLayout expected;
    };
    const frontends::LayoutChoice corrected{}, square{true, false}, whole{false, true}, whole_square{true, true};
    const Case cases[] = {
        // 4:3: 720 x 348 shows as 720 x 540, three rows of blow-up would be too many.
        {720, 540, corrected, {1, 1, {0, 0, 720, 540}}},
        {1440, 1080, corrected, {2, 3, {0, 0, 1440, 1080}}},
        // A wide window letterboxes left and right.
        {1920, 1080, corrected, {2, 3, {240, 0, 1440, 1080}}},
        // A tall one above and below.
        {800, 1000, corrected, {1, 1, {0, 200, 800, 600}}},
        {1440, 696, square, {2, 2, {0, 0, 1440, 696}}},
        {1000, 1000, square, {1, 1, {0, 258, 1000, 483}}},
        // Whole numbers only: 2 across, 3 down is the nearest to the 4:3 shape.
        {1600, 1200, whole, {2, 3, {80, 78, 1440, 1044}}},
        {1440, 1080, whole, {2, 3, {0, 18, 1440, 1044}}},
        // 3 x 5 would be larger, but 2 x 3 is nearer 4:3.
        {2200, 1800, whole, {2, 3, {380, 378, 1440, 1044}}},
        // Of blow-ups of the same shape, the larger.
        {3000, 2200, whole, {4, 6, {60, 56, 2880, 2088}}},
        // Not tall enough for 2 x 3: 1 x 2 is nearer 4:3 than 2 x 2.
        {1500, 1000, whole, {1, 2, {390, 152, 720, 696}}},
        {1000, 700, whole, {1, 2, {140, 2, 720, 696}}},
        {2200, 1100, whole_square, {3, 3, {20, 28, 2160, 1044}}},
        // Too small for 1 across and 2 down: the picture at its own size, whole.
        {800, 600, whole, {1, 1, {40, 126, 720, 348}}},
        // Too small for even one blow-up: the picture at its own size, cut.
        {300, 200, whole_square, {1, 1, {-210, -74, 720, 348}}},
    };
    for (const Case& c : cases) {
        const frontends::PictureLayout layout = frontends::lay_out_picture(c.window_width, c.window_height, 720, 348, c.choice);
        EXPECT_EQ(layout, c.expected) << c.window_width << " x " << c.window_height << ": got " << layout.whole_x << "x"
                                      << layout.whole_y << " at " << layout.destination.x << "," << layout.destination.y
                                      << " " << layout.destination.width << " x " << layout.destination.height;
    }
}

// Odd registers can make a picture of no columns or no rows: it takes no
// room, and nothing divides by its size.
TEST(WindowLayout, APictureOfNoSizeTakesNoRoom)
{
    struct Case {
        int window_width, window_height, picture_width, picture_height;
    };
    for (const Case c : {Case{1440, 1080, 0, 348}, Case{1440, 1080, 720, 0}, Case{0, 0, 720, 348}}) {
        for (const bool whole_numbers_only : {false, true}) {
            const frontends::PictureLayout layout = frontends::lay_out_picture(
                c.window_width, c.window_height, c.picture_width, c.picture_height, {false, whole_numbers_only});
            EXPECT_EQ(layout.destination, frontends::WindowRectangle{}) << c.picture_width << " x " << c.picture_height;
        }
    }
}

}  // namespace
