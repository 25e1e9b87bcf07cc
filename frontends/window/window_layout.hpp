#pragma once
// Where the card's picture goes in a window of any size. The picture is first
// blown up by whole numbers, so that every pixel row is the same height, and
// then, unless whole numbers only are asked for, smoothed the rest of the way
// into the largest rectangle of the monitor's shape that fits, centred.
#include "frontends/common/window_choices.hpp"

namespace frontends {

struct WindowRectangle {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRectangle&) const = default;
};

struct PictureLayout {
    int whole_x = 1, whole_y = 1;  // the whole-number blow-up, across and down
    WindowRectangle destination;   // where the blown-up picture is drawn
    bool operator==(const PictureLayout&) const = default;
};

// A picture or window of no size gets an empty destination.
PictureLayout lay_out_picture(int window_width, int window_height, int picture_width, int picture_height,
                              LayoutChoice choice);

}  // namespace frontends
