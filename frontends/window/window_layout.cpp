#include "frontends/window/window_layout.hpp"

#include <algorithm>
#include <cmath>

namespace frontends {

namespace {

WindowRectangle centred(int window_width, int window_height, int width, int height)
{
    return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

}  // namespace

PictureLayout lay_out_picture(int window_width, int window_height, int picture_width, int picture_height,
                              LayoutChoice choice)
{
    // How much taller than wide one pixel is shown: a 4:3 screen's worth of
    // height over the picture's rows.
    const double pixel_height = choice.square_pixels ? 1.0 : picture_width * 3.0 / 4.0 / picture_height;
    if (choice.whole_numbers_only) {
        PictureLayout layout;
        for (int across = 1;; ++across) {
            const int down = std::max(1, static_cast<int>(std::lround(across * pixel_height)));
            if (across * picture_width > window_width || down * picture_height > window_height) break;
            layout.whole_x = across;
            layout.whole_y = down;
        }
        // When not even one blow-up of the monitor's shape fits, the picture at
        // its own size does, if anything does.
        const int width = layout.whole_x * picture_width, height = layout.whole_y * picture_height;
        layout.destination = centred(window_width, window_height, width, height);
        return layout;
    }
    const double shown_height = picture_height * pixel_height;
    const double scale = std::min(window_width / double(picture_width), window_height / shown_height);
    const int width = std::max(1, static_cast<int>(std::lround(picture_width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(shown_height * scale)));
    return {std::max(1, width / picture_width), std::max(1, height / picture_height),
            centred(window_width, window_height, width, height)};
}

}  // namespace frontends
