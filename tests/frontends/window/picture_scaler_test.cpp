// The window's own scaling on the processor: blown up by whole numbers, then
// smoothed linearly into the layout's rectangle by the texel-centre rule, the
// letterbox black; after a change only the buffer rows showing changed
// picture rows are drawn, and they come out as a fresh drawing would, as do
// rows drawn over and asked for again. The afterglow, settled, draws as the
// picture does; fading, it draws the rows whose glow changed, until it settles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "frontends/window/picture_scaler.hpp"
#include "tests/support/frames.hpp"

namespace {

using frontends::LayoutChoice;

const frontends::TexelColours colours = frontends::argb_colours(frontends::green_phosphor);

machine::Picture random_picture(int width, int height, unsigned seed)
{
    machine::Picture picture;
    picture.resize(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.put(x, y, static_cast<machine::Level>(random() % 3));
    return picture;
}

struct Buffer {
    int width, height;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0x12345678);
    frontends::PixelBuffer view() { return {pixels.data(), width, height, width * 4}; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// One channel of the texel the picture shows at `x`, `y` of its blown-up copy.
double blown_channel(const machine::Picture& picture, const frontends::PictureLayout& layout, int x, int y, int shift)
{
    const int px = x / layout.whole_x, py = y / layout.whole_y;
    const std::uint32_t texel = !picture.lit(px, py) ? colours.dark : picture.bright(px, py) ? colours.bright : colours.lit;
    return texel >> shift & 0xFF;
}

// Linear filtering of the blown-up copy, worked out directly in floating point.
double expected_channel(const machine::Picture& picture, const frontends::PictureLayout& layout, int x, int y, int shift)
{
    const auto& area = layout.destination;
    const int blown_width = picture.width * layout.whole_x, blown_height = picture.height * layout.whole_y;
    const double sx = std::clamp((x - area.x + 0.5) * blown_width / area.width - 0.5, 0.0, blown_width - 1.0);
    const double sy = std::clamp((y - area.y + 0.5) * blown_height / area.height - 0.5, 0.0, blown_height - 1.0);
    const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
    const int x1 = std::min(x0 + 1, blown_width - 1), y1 = std::min(y0 + 1, blown_height - 1);
    const double fx = sx - x0, fy = sy - y0;
    const auto across = [&](int row) {
        return blown_channel(picture, layout, x0, row, shift) * (1 - fx) + blown_channel(picture, layout, x1, row, shift) * fx;
    };
    return across(y0) * (1 - fy) + across(y1) * fy;
}

void expect_drawn(const Buffer& buffer, const machine::Picture& picture, const frontends::PictureLayout& layout,
                  const std::string& name)
{
    const auto& area = layout.destination;
    for (int y = 0; y < buffer.height; ++y)
        for (int x = 0; x < buffer.width; ++x) {
            const bool inside = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
            if (!inside) {
                ASSERT_EQ(buffer.at(x, y), colours.dark) << name << ": letterbox at " << x << "," << y;
                continue;
            }
            // Weights in 256ths, each of the two passes rounding down: a few steps off at most.
            for (const int shift : {0, 8, 16, 24})
                ASSERT_LE(std::abs((buffer.at(x, y) >> shift & 0xFF) - expected_channel(picture, layout, x, y, shift)), 3.0)
                    << name << ": pixel " << x << "," << y << " bits " << shift;
        }
}

TEST(PictureScaler, DrawsTheBlownUpPictureSmoothedIntoPlaceAndAfterwardsOnlyWhatChanged)
{
    struct Case {
        const char* name;
        int width, height;  // the buffer's
        int picture_height;
        LayoutChoice choice;
    };
    const LayoutChoice corrected{}, square{true, false}, whole{false, true};
    const Case cases[] = {
        {"the 4:3 size, smoothed down only", 720, 540, 348, corrected},
        {"twice the 4:3 size, 2 x 3 then smoothed", 1440, 1080, 348, corrected},
        {"the text screen's 350 rows", 1440, 1080, 350, corrected},
        {"a wide window, letterboxed", 1000, 500, 348, corrected},
        {"smoothed across too", 1000, 800, 348, corrected},
        {"square pixels", 1500, 800, 348, square},
        {"whole numbers only, not smoothed", 1600, 1200, 348, whole},
        {"whole numbers only, the picture cut", 300, 200, 348, whole},
    };
    for (const Case& c : cases) {
        machine::Picture picture = random_picture(720, c.picture_height, 7);
        const frontends::PictureLayout layout = frontends::lay_out_picture(c.width, c.height, 720, c.picture_height, c.choice);
        frontends::PictureScaler scaler;
        Buffer buffer{c.width, c.height};
        test_support::FrameFeed feed;
        frontends::ChangedRows changed;
        const auto draw = [&] {
            changed.add(feed.next(picture));
            const auto spans = scaler.draw(picture, changed, layout, colours, buffer.view());
            changed.clear();
            return spans;
        };
        const auto first = draw();
        EXPECT_EQ(first, (std::vector<frontends::RowSpan>{{0, c.height}})) << c.name;
        expect_drawn(buffer, picture, layout, c.name);

        // One changed pixel: the rows that show its picture row, and no others.
        const int changed_row = 101;
        picture.put(300, changed_row, picture.lit(300, changed_row) ? machine::Level::off : machine::Level::normal);
        std::set<int> expected_rows;
        const auto rows = frontends::smoothing_samples(layout.destination.height, c.picture_height, layout.whole_y);
        for (int y = std::max(0, layout.destination.y); y < std::min(c.height, layout.destination.y + layout.destination.height); ++y) {
            const auto& sample = rows[static_cast<std::size_t>(y - layout.destination.y)];
            if (sample.first == changed_row || sample.second == changed_row) expected_rows.insert(y);
        }
        std::set<int> drawn_rows;
        for (const auto& span : draw())
            for (int y = span.top; y < span.bottom; ++y) drawn_rows.insert(y);
        EXPECT_EQ(drawn_rows, expected_rows) << c.name;
        expect_drawn(buffer, picture, layout, std::string(c.name) + ", changed");

        EXPECT_TRUE(draw().empty()) << c.name << ": nothing changed";

        // Rows drawn over, letterbox and all, get the picture back, and only they.
        const int over_top = 5, over_bottom = 60;
        for (int y = over_top; y < over_bottom; ++y)
            std::fill_n(buffer.pixels.begin() + y * c.width, c.width, 0xFFFFFFFFu);
        scaler.redraw_rows(over_top, over_bottom);
        EXPECT_EQ(draw(), (std::vector<frontends::RowSpan>{{over_top, over_bottom}}))
            << c.name << ": drawn over";
        expect_drawn(buffer, picture, layout, std::string(c.name) + ", drawn over");
        EXPECT_TRUE(draw().empty()) << c.name << ": drawn over once";
        scaler.forget();
        EXPECT_EQ(draw(), first) << c.name << ": forgotten";
    }
}

TEST(PictureScaler, DrawsTheAfterglowAsThePictureOnceSettledAndOnlyItsFadingRows)
{
    const machine::Picture picture = random_picture(720, 348, 11);
    const frontends::PictureLayout layout = frontends::lay_out_picture(1440, 1080, 720, 348, LayoutChoice{});
    const frontends::GlowRamp ramp(frontends::green_phosphor, frontends::argb);
    frontends::Afterglow afterglow(0.04);
    test_support::FrameFeed feed;
    afterglow.advance(feed.next(picture), 0.02);
    frontends::PictureScaler scaler;
    Buffer buffer{1440, 1080};
    frontends::GlowRows rows(afterglow, ramp);
    scaler.draw(rows, layout, colours, buffer.view());
    afterglow.mark_drawn();
    expect_drawn(buffer, picture, layout, "the afterglow of a standing picture");

    // Row 40 goes dark: the buffer rows showing it are drawn at each frame until its glow has gone.
    machine::Picture darker = picture;
    for (int x = 0; x < 720; ++x) darker.put(x, 40, machine::Level::off);
    int frames = 0;
    while (afterglow.advance(feed.next(darker), 0.02)) {
        ASSERT_LT(++frames, 50) << "the row never settled";
        const auto spans = scaler.draw(rows, layout, colours, buffer.view());
        afterglow.mark_drawn();
        ASSERT_EQ(spans.size(), 1u) << "frame " << frames;
        EXPECT_TRUE(spans[0].top > 40 * 3 - 6 && spans[0].bottom < 41 * 3 + 6) << spans[0].top << " to " << spans[0].bottom;
    }
    EXPECT_GT(frames, 3) << "it faded over frames";
    EXPECT_TRUE(scaler.draw(rows, layout, colours, buffer.view()).empty()) << "settled: nothing drawn";
    expect_drawn(buffer, darker, layout, "the afterglow, settled");
}

TEST(PictureScaler, SamplesByTheTexelCentreRule)
{
    struct Case {
        const char* name;
        int shown, count, whole;
        int index;
        frontends::PictureScaler::Sample expected;
    };
    const Case cases[] = {
        {"the first shown pixel, clamped", 540, 348, 1, 0, {0, 0, 0}},
        {"the last shown pixel, clamped", 540, 348, 1, 539, {347, 347, 0}},
        // (10.5 x 348 / 540 - 0.5 = 6.2667: 0.2667 of 256 parts the next.
        {"between two rows", 540, 348, 1, 10, {6, 7, 68}},
        {"whole and at size: each blown pixel once", 1440, 720, 2, 3, {1, 1, 0}},
        // 3 x 348 = 1044 blown rows into 1080: row 29 takes 27.5083, within picture row 9.
        {"inside a blown-up row, nothing mixed", 1080, 348, 3, 29, {9, 9, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontends::smoothing_samples(c.shown, c.count, c.whole)[static_cast<std::size_t>(c.index)], c.expected) << c.name;
}

}  // namespace
