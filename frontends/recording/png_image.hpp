#pragma once
// A picture of the card as a PNG: a palette of black and the phosphor (one
// bit a pixel), and its intense tint where the picture has intense pixels
// (two bits a pixel); and the monitor's pixel shape in the pHYs chunk.
#include <cstdio>
#include <optional>
#include <string>

#include "frontends/common/error_or.hpp"
#include "frontends/common/phosphor.hpp"
#include "machine/picture.hpp"

namespace frontends {

// Every picture fills the monitor's 4:3 screen, so a pixel of a W x H
// picture is 4H/3W as wide as it is tall: 29/45 for 720 x 348 graphics,
// 35/54 for 720 x 350 text.
inline constexpr int screen_aspect_width = 4;
inline constexpr int screen_aspect_height = 3;

// A pixel's shape: `width` wide for `height` tall.
struct PixelShape {
    int width, height;
};
// The card's graphics pixel, 720 of them across the 4:3 screen and 348 down:
// the shape of a view that shows the card's dots beside or instead of its
// screen, such as the bank view.
inline constexpr PixelShape card_pixel{29, 45};

// An error when libpng or the stream fails. Unless `pixel` is given, the
// picture fills the 4:3 screen.
ErrorOr<void> write_png(std::FILE* stream, const machine::Picture& picture, Colour phosphor,
                        std::optional<PixelShape> pixel = std::nullopt);

class OutputFile;

// Writes a PNG into `file` and commits it: an error, with nothing left,
// when libpng or a write fails.
ErrorOr<void> write_png(OutputFile& file, const machine::Picture& picture, Colour phosphor,
                        std::optional<PixelShape> pixel = std::nullopt);

// Writes a PNG through an OutputFile: complete under `path`, or nothing there.
ErrorOr<void> save_png(const std::string& path, const machine::Picture& picture, Colour phosphor);

}  // namespace frontends
