#pragma once
// A picture of the card as a PNG: a palette of black and the phosphor (one
// bit a pixel), and its intense tint where the picture has intense pixels
// (two bits a pixel); and the monitor's pixel shape in the pHYs chunk.
#include <cstdio>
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

// An error when libpng or the stream fails.
ErrorOr<void> write_png(std::FILE* stream, const machine::Picture& picture, Colour phosphor);

class OutputFile;

// Writes a PNG into `file` and commits it: an error, with nothing left,
// when libpng or a write fails.
ErrorOr<void> write_png(OutputFile& file, const machine::Picture& picture, Colour phosphor);

// Writes a PNG through an OutputFile: complete under `path`, or nothing there.
ErrorOr<void> save_png(const std::string& path, const machine::Picture& picture, Colour phosphor);

}  // namespace frontends
