#pragma once
// A picture of the card as a PNG: one bit a pixel, a two-entry palette of
// black and the phosphor, and the monitor's pixel shape in the pHYs chunk.
#include <cstdio>
#include <string>

#include "frontends/common/error_or.hpp"
#include "frontends/common/phosphor.hpp"
#include "machine/picture.hpp"

namespace frontends {

// On the monitor a pixel of the 720 x 348 picture, which fills a 4:3 screen,
// is 29/45 as wide as it is tall (720/4 : 348/3).
inline constexpr int pixel_aspect_width = 29;
inline constexpr int pixel_aspect_height = 45;

// An error when libpng or the stream fails.
ErrorOr<void> write_png(std::FILE* stream, const machine::Picture& picture, Colour phosphor);

// Writes a PNG through an OutputFile: complete under `path`, or nothing there.
ErrorOr<void> save_png(const std::string& path, const machine::Picture& picture, Colour phosphor);

}  // namespace frontends
