// The window's notes are the card's own glyphs, 8 x 14 dots a character, in
// the phosphor on translucent black, sized to their longest line.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontends/window/picture_texels.hpp"
#include "frontends/window/window_overlay.hpp"

namespace {

TEST(WindowOverlay, LinesBecomeGlyphsInTheInkOnABackdrop)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int width, height;
        bool lit;
    };
    const Case cases[] = {
        {"nothing", {}, 0, 0, false},
        {"one line", {"paused"}, 6 * 8 + 8, 14 + 8, true},
        {"the longest line sets the width", {"ab", "speed: turbo", ""}, 12 * 8 + 8, 3 * 14 + 8, true},
        {"spaces only", {"   "}, 3 * 8 + 8, 14 + 8, false},
    };
    const frontends::Colour ink = frontends::amber_phosphor;
    for (const Case& c : cases) {
        const frontends::OverlayImage image = frontends::draw_overlay_text(c.lines, ink);
        EXPECT_EQ(image.width, c.width) << c.name;
        EXPECT_EQ(image.height, c.height) << c.name;
        ASSERT_EQ(image.texels.size(), static_cast<std::size_t>(c.width * c.height)) << c.name;
        const auto lit = std::count(image.texels.begin(), image.texels.end(), frontends::argb(ink));
        EXPECT_EQ(lit > 0, c.lit) << c.name;
        // Everything else is the backdrop, which lets the picture show through.
        for (const std::uint32_t texel : image.texels) {
            if (texel != frontends::argb(ink)) {
                ASSERT_EQ(texel >> 24, 0xC0u) << c.name;
            }
        }
    }
}

}  // namespace
