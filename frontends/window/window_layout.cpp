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
    // Odd registers can give a picture of nothing: it takes no room.
    if (picture_width <= 0 || picture_height <= 0 || window_width <= 0 || window_height <= 0) return {1, 1, {}};
    // How much taller than wide one pixel is shown: a 4:3 screen's worth of
    // height over the picture's rows.
    const double pixel_height = choice.square_pixels ? 1.0 : picture_width * 3.0 / 4.0 / picture_height;
    if (choice.whole_numbers_only) {
        // Of the whole-number blow-ups that fit, the one nearest the shape
        // wanted, the larger of equals (2 x 3 over 1 x 2 for 720 x 348 on 4:3).
        const double wanted = picture_width / (picture_height * pixel_height);
        PictureLayout layout;
        bool chosen = false;
        double best_miss = 0;
        for (int across = 1; across * picture_width <= window_width; ++across)
            for (int down = 1; down * picture_height <= window_height; ++down) {
                const double shape = double(across * picture_width) / (down * picture_height);
                const double miss = std::abs(std::log(shape / wanted));
                if (!chosen || miss < best_miss || (miss == best_miss && across > layout.whole_x)) {
                    layout.whole_x = across;
                    layout.whole_y = down;
                    chosen = true;
                    best_miss = miss;
                }
            }
        // When not even one blow-up fits, the picture at its own size does, if anything does.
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
