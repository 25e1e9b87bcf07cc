// The window's texels show every pixel at its level: black, the phosphor, or
// the intense tint; a picture with no intense pixel (graphics mode) looks as
// one with intense pixels does everywhere else; a new phosphor is taken up.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "frontends/common/picture_texels.hpp"

namespace {

using frontends::Colour;
using machine::Level;

Level level_at(const machine::Picture& picture, int x, int y)
{
    if (!picture.lit(x, y)) return Level::off;
    return picture.bright(x, y) ? Level::intense : Level::normal;
}

// Expands into rows wider than the picture; the spare texels must stay untouched.
void expect_texels(frontends::TexelExpander& expander, const machine::Picture& picture, Colour phosphor,
                   frontends::TexelExpander::Packing pack = frontends::argb)
{
    constexpr std::uint32_t untouched = 0x12345678;
    const int row_texels = picture.width + 3;
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(row_texels * picture.height), untouched);
    expander.expand(picture, phosphor, texels.data(), row_texels * static_cast<int>(sizeof(std::uint32_t)));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < row_texels; ++x) {
            const std::uint32_t texel = texels[static_cast<std::size_t>(y * row_texels + x)];
            if (x >= picture.width) {
                ASSERT_EQ(texel, untouched) << "past the row at " << x << "," << y;
                continue;
            }
            ASSERT_EQ(texel, pack(frontends::level_colour(phosphor, level_at(picture, x, y))))
                << "pixel " << x << "," << y << " of " << picture.width << " x " << picture.height;
        }
    }
}

TEST(PictureTexels, ColoursAreOpaqueRedGreenBlue)
{
    EXPECT_EQ(frontends::argb(Colour{0x12, 0x34, 0x56}), 0xFF123456u);
    EXPECT_EQ(frontends::argb(frontends::black), 0xFF000000u);
}

// The page's canvas takes bytes R, G, B, A: little-endian, the word reads A B G R.
TEST(PictureTexels, CanvasColoursAreRedGreenBlueOpaqueInMemory)
{
    EXPECT_EQ(frontends::canvas_rgba(Colour{0x12, 0x34, 0x56}), 0xFF563412u);
    EXPECT_EQ(frontends::canvas_rgba(frontends::black), 0xFF000000u);
}

TEST(PictureTexels, EachLevelShowsInItsColour)
{
    machine::Picture picture;
    picture.resize(11, 2);
    const Level row[] = {Level::off,    Level::normal, Level::intense, Level::normal, Level::off,    Level::intense,
                         Level::intense, Level::off,    Level::normal,  Level::intense, Level::normal};
    for (int x = 0; x < picture.width; ++x) {
        picture.put(x, 0, row[x]);
        picture.put(x, 1, row[picture.width - 1 - x]);
    }
    frontends::TexelExpander expander;
    expect_texels(expander, picture, frontends::green_phosphor);
    expect_texels(expander, picture, frontends::amber_phosphor);
    frontends::TexelExpander canvas(frontends::canvas_rgba);
    expect_texels(canvas, picture, frontends::amber_phosphor, frontends::canvas_rgba);
}

TEST(PictureTexels, RandomPicturesWithAndWithoutIntensePixels)
{
    std::mt19937 random(20240611);
    frontends::TexelExpander expander;
    const Colour phosphors[] = {frontends::green_phosphor, frontends::white_phosphor, Colour{1, 2, 3}};
    for (int round = 0; round < 60; ++round) {
        machine::Picture picture;
        picture.resize(1 + static_cast<int>(random() % 40), 1 + static_cast<int>(random() % 6));
        const bool glows = round % 2 == 1;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const unsigned roll = random() % 3;
                picture.put(x, y, roll == 0 ? Level::off : roll == 2 && glows ? Level::intense : Level::normal);
            }
        expect_texels(expander, picture, phosphors[round % 3]);
    }
}

}  // namespace
