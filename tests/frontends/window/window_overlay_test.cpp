// The window's notes are the card's own glyphs, 8 x 14 dots a character, in
// the phosphor on translucent black, sized to their longest line, blended
// into the window's own surface where the renderer would draw them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "frontends/common/picture_texels.hpp"
#include "frontends/window/window_overlay.hpp"

namespace {

// Follows the overlay from text to window: lines become an image, the image is blended into a
// pixel buffer at its placement, and a sequence of notes decides which image is showing. The size
// rule checked first, 8 dots a character and 14 a line with 8 more each way, carries the later
// tests. The blending test works out its rectangles from it, and the standing-note test tells
// notes apart by width alone.
TEST(WindowOverlay, LinesBecomeGlyphsInTheInkOnABackdrop)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // The 8 extra dots are added once each way, not per line: "paused" gives 6 x 8 + 8 = 56 by
        // 14 + 8 = 22. An empty line still takes its 14 dots of height, but no lines at all give 0
        // x 0, without the extra dots.
        int width, height;
        // Whether any texel has the ink's colour. Three spaces still make a 32 x 22 image, but one
        // of backdrop only.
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
                // The top byte is the opacity: 0xC0 is 192 of 255, about three quarters, which
                // leaves the picture about a quarter of its brightness. The ink is fully opaque,
                // so the two cannot be confused.
                ASSERT_EQ(texel >> 24, 0xC0u) << c.name;
            }
        }
    }
}

}  // namespace

// On the window's own surface the overlay goes where the renderer would put
// it, whole dots as large as the window allows up to two, blended in the
// surface's own channel order: the ink covers the picture, the backdrop
// darkens it to a quarter, and nothing outside the overlay or the rows asked
// for changes.
TEST(WindowOverlay, BlendsIntoASurfaceWhereTheRendererWouldDrawIt)
{
    struct Case {
        const char* name;
        Uint32 format;
        int width, height;
        int top, bottom;  // the rows blended
        SDL_Rect placed;
    };
    // The size of the image for "hi": 24 x 22 dots.
    const int image_width = 2 * 8 + 8, image_height = 14 + 8;
    // At 1440 x 1080 each dot is doubled and so is the distance from the corner: 48 x 44 at 16,16.
    // At 720 x 540 it is 24 x 22 at 8,8. The last case blends rows 20 to 29, inside the overlay's
    // rows 16 to 59, so overlay rows above and below them must stay plain picture.
    const Case cases[] = {
        {"twice the 4:3 size", SDL_PIXELFORMAT_RGB888, 1440, 1080, 0, 1080, {16, 16, 2 * image_width, 2 * image_height}},
        {"the 4:3 size", SDL_PIXELFORMAT_RGB888, 720, 540, 0, 540, {8, 8, image_width, image_height}},
        {"channels the other way round", SDL_PIXELFORMAT_ABGR8888, 720, 540, 0, 540, {8, 8, image_width, image_height}},
        {"some rows only", SDL_PIXELFORMAT_RGB888, 1440, 1080, 20, 30, {16, 16, 2 * image_width, 2 * image_height}},
    };
    const frontends::Colour ink = frontends::amber_phosphor;
    // One overlay serves all the cases, so placement and blending must go by the size and format
    // given with each call, with nothing kept from the case before.
    frontends::Overlay overlay;
    overlay.show({"hi"}, ink, std::nullopt);
    for (const Case& c : cases) {
        SDL_PixelFormat* format = SDL_AllocFormat(c.format);
        ASSERT_NE(format, nullptr) << c.name;
        // Mapping through the format puts the channels in the surface's own order. Picture and ink
        // are later compared as whole words, so any alpha or unused bits must match as well.
        const std::uint32_t picture = SDL_MapRGB(format, 200, 100, 40);
        const std::uint32_t lit = SDL_MapRGB(format, ink.red, ink.green, ink.blue);
        // The backdrop should turn 200, 100, 40 into 50, 25, 10.
        const std::uint32_t darkened = SDL_MapRGB(format, 200 / 4, 100 / 4, 40 / 4);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.width * c.height), picture);
        overlay.blend({pixels.data(), c.width, c.height, c.width * 4}, *format, c.top, c.bottom);
        const SDL_Rect placed = overlay.placement(c.width, c.height);
        EXPECT_TRUE(SDL_RectEquals(&placed, &c.placed)) << c.name;
        int inked = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const std::uint32_t pixel = pixels[static_cast<std::size_t>(y * c.width + x)];
                const SDL_Point point{x, y};
                // The lower bound of the rows is inclusive and the upper exclusive, and
                // SDL_PointInRect likewise leaves out the right and bottom edges.
                if (y < c.top || y >= c.bottom || !SDL_PointInRect(&point, &placed)) {
                    ASSERT_EQ(pixel, picture) << c.name << ": " << x << "," << y;
                    continue;
                }
                if (pixel == lit) {
                    ++inked;
                    continue;
                }
                Uint8 red, green, blue;
                SDL_GetRGB(pixel, format, &red, &green, &blue);
                Uint8 want_red, want_green, want_blue;
                SDL_GetRGB(darkened, format, &want_red, &want_green, &want_blue);
                // The allowance is for the three channels together. With 63 of 255 parts kept and
                // rounded down, the picture gives 49, 24, 9, which is one off in each and just
                // within it.
                ASSERT_LE(std::abs(red - want_red) + std::abs(green - want_green) + std::abs(blue - want_blue), 3)
                    << c.name << ": backdrop at " << x << "," << y;
            }
        // Without this count a blend that drew only the backdrop would pass.
        EXPECT_GT(inked, 0) << c.name;
        SDL_FreeFormat(format);
    }
    overlay.hide();
    const SDL_Rect nothing = overlay.placement(1440, 1080);
    EXPECT_TRUE(SDL_RectEmpty(&nothing));
}

// The pause's note stands under the others: a brief note or the help goes
// over it, and it shows again once they have gone; cleared, it is gone.
TEST(WindowOverlay, AStandingNoteShowsWhenNothingElseDoes)
{
    enum class Step { stand, stop_standing, brief_note, note_runs_out, help, hide };
    enum class Shown { nothing, standing, other };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Shown shown;
    };
    const Case cases[] = {
        {"standing alone", {Step::stand}, Shown::standing},
        {"a note over it", {Step::stand, Step::brief_note}, Shown::other},
        {"back once the note runs out", {Step::stand, Step::brief_note, Step::note_runs_out}, Shown::standing},
        {"back once the help is hidden", {Step::stand, Step::help, Step::hide}, Shown::standing},
        {"set under the help, which stays", {Step::help, Step::stand}, Shown::other},
        {"cleared", {Step::stand, Step::stop_standing}, Shown::nothing},
        {"cleared under a note, gone after it", {Step::stand, Step::brief_note, Step::stop_standing, Step::note_runs_out},
         Shown::nothing},
        {"none: a note runs out to nothing", {Step::brief_note, Step::note_runs_out}, Shown::nothing},
    };
    // The lengths must differ, as the placed width is all that shows which note is up: 6
    // characters make 56 dots, 23 make 192.
    const std::string standing = "Paused", other = "a longer note than that";
    const auto width_of = [](const std::string& line) {
        return frontends::draw_overlay_text({line}, frontends::green_phosphor).width;
    };
    for (const Case& c : cases) {
        frontends::Overlay overlay;
        for (const Step step : c.steps) switch (step) {
            case Step::stand: overlay.set_standing({standing}, frontends::green_phosphor); break;
            case Step::stop_standing: overlay.set_standing({}, frontends::green_phosphor); break;
            // An hour cannot run out while the test is running.
            case Step::brief_note: overlay.show({other}, frontends::green_phosphor, std::chrono::hours(1)); break;
            case Step::note_runs_out:
                // A note lasting no time stands in for the brief one and has run out by the time
                // it is asked about, so the test need not wait.
                overlay.show({other}, frontends::green_phosphor, std::chrono::seconds(0));
                EXPECT_TRUE(overlay.ran_out()) << c.name;
                break;
            case Step::help:
                overlay.show({other}, frontends::green_phosphor, std::nullopt);
                overlay.set_help(true);
                break;
            case Step::hide: overlay.hide(); break;
            }
        // At this window size dots are drawn single, so the placed width equals the image's own;
        // in a window large enough for double dots the comparison below would fail.
        const SDL_Rect placed = overlay.placement(720, 540);
        const int expected = c.shown == Shown::nothing    ? 0
                             : c.shown == Shown::standing ? width_of(standing)
                                                          : width_of(other);
        EXPECT_EQ(placed.w, expected) << c.name;
    }
}
