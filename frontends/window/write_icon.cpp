// Writes the program's icon as a PNG, for the desktop's icon theme.
#include <cstdint>
#include <cstdio>
#include <vector>

#include <png.h>

#include "frontends/window/window_icon.hpp"

// Takes the output path as its one argument and returns 2 for wrong usage, 1 when the PNG cannot
// be written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_icon FILE.png\n");
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = frontends::icon_size;
    image.height = frontends::icon_size;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> bytes;
    // Reorders each ARGB pixel to the R, G, B, A bytes the format wants: 0xFF102030 becomes 10 20
    // 30 FF.
    for (const std::uint32_t pixel : frontends::draw_icon())
        for (const int shift : {16, 8, 0, 24}) bytes.push_back(static_cast<std::uint8_t>(pixel >> shift));
    // A row stride of 0 lets libpng work it out from the width.
    if (png_image_write_to_file(&image, argv[1], 0, bytes.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "write_icon: %s: %s\n", argv[1], image.message);
        return 1;
    }
    return 0;
}
