// The phosphor's afterglow: a pixel that lights glows at once at its level;
// one gone dark, or from intense to normal, fades frame by frame by the
// exponential law of the time constant, reaches its new level within a
// bounded number of frames and comes back at once when lit again. An intense
// pixel glows brighter than a normal one, fading or not. The colours run from
// black through the phosphor to its intense tint, the three levels exactly
// as the picture's own colours, and every shade between brighter than the
// one below. Only rows whose glow changed are said to have changed; once all
// has settled nothing changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "frontends/window/afterglow.hpp"
#include "tests/support/frames.hpp"

namespace {

using frontends::Glow;
using machine::Level;

constexpr double frame_seconds = 0.02;  // the card's frames at about 50 a second
constexpr double time_constant = 0.04;

std::uint32_t packed(frontends::Colour colour)
{
    return std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

machine::Picture picture_with(Level level)
{
    machine::Picture picture;
    picture.resize(720, 348);
    picture.put(100, 200, level);
    return picture;
}

TEST(Afterglow, FadesByTheTimeConstantsLawAndComesBackAtOnce)
{
    struct Case {
        const char* name;
        Level from, to;
    };
    const Case cases[] = {
        {"normal to dark", Level::normal, Level::off},
        {"intense to dark", Level::intense, Level::off},
        {"intense to normal", Level::intense, Level::normal},
    };
    for (const Case& c : cases) {
        const double start = frontends::glow_of(c.from), target = frontends::glow_of(c.to);
        // Until it is within a colour step of black, the glow left is e^(-t/τ) of the start's, to the rounding of 16 bits.
        const int bound = static_cast<int>(std::ceil(time_constant / frame_seconds * std::log(65536.0 / 128))) + 1;
        frontends::Afterglow afterglow(time_constant);
    test_support::FrameFeed feed;
        afterglow.advance(feed.next(picture_with(c.from)), frame_seconds);
        EXPECT_EQ(afterglow.at(100, 200), frontends::glow_of(c.from)) << c.name << ": lit at once";
        int frames = 0;
        for (; afterglow.at(100, 200) != target && frames <= bound; ++frames) {
            const double expected = target + (start - target) * std::exp(-(frames + 1) * frame_seconds / time_constant);
            EXPECT_TRUE(afterglow.advance(feed.next(picture_with(c.to)), frame_seconds)) << c.name << ", frame " << frames;
            if (afterglow.at(100, 200) != target) {
                EXPECT_NEAR(afterglow.at(100, 200), expected, 2.0 * (frames + 1)) << c.name << ", frame " << frames;
            }
        }
        EXPECT_EQ(afterglow.at(100, 200), target) << c.name << ": settled within " << bound << " frames";
        EXPECT_FALSE(afterglow.advance(feed.next(picture_with(c.to)), frame_seconds)) << c.name << ": settled, nothing changes";

        afterglow.advance(feed.next(picture_with(c.from)), frame_seconds);
        afterglow.advance(feed.next(picture_with(c.to)), frame_seconds);
        afterglow.advance(feed.next(picture_with(c.from)), frame_seconds);
        EXPECT_EQ(afterglow.at(100, 200), frontends::glow_of(c.from)) << c.name << ": lit again at once";
    }
}

TEST(Afterglow, KeepsIntenseBrighterWhileBothFade)
{
    machine::Picture both;
    both.resize(720, 350);
    both.put(10, 10, Level::normal);
    both.put(20, 10, Level::intense);
    machine::Picture dark;
    dark.resize(720, 350);
    frontends::Afterglow afterglow(time_constant);
    test_support::FrameFeed feed;
    afterglow.advance(feed.next(both), frame_seconds);
    for (int frame = 0; afterglow.at(20, 10) != 0; ++frame) {
        ASSERT_LT(frame, 100) << "the intense pixel never went dark";
        EXPECT_GT(afterglow.at(20, 10), afterglow.at(10, 10)) << "frame " << frame;
        afterglow.advance(feed.next(dark), frame_seconds);
    }
}

TEST(Afterglow, SaysOnlyWhichRowsChanged)
{
    machine::Picture picture = picture_with(Level::normal);
    frontends::Afterglow afterglow(time_constant);
    test_support::FrameFeed feed;
    afterglow.advance(feed.next(picture), frame_seconds);
    EXPECT_TRUE(afterglow.row_changed(0) && afterglow.row_changed(347)) << "the first picture is all new";
    afterglow.mark_drawn();
    picture.put(5, 30, Level::normal);
    afterglow.advance(feed.next(picture), frame_seconds);
    picture.put(5, 30, Level::off);
    afterglow.advance(feed.next(picture), frame_seconds);  // two frames before a drawing: both rows' changes kept
    for (const int row : {0, 29, 31, 347}) EXPECT_FALSE(afterglow.row_changed(row)) << "row " << row;
    EXPECT_TRUE(afterglow.row_changed(30));
    afterglow.mark_drawn();
    EXPECT_FALSE(afterglow.row_changed(30)) << "drawn";
    EXPECT_TRUE(afterglow.advance(feed.next(picture), frame_seconds)) << "row 30 still fading";
    EXPECT_TRUE(afterglow.row_changed(30));
}

TEST(Afterglow, StandsStillWithoutFrames)
{
    // A paused run gives no frames; a frame of no length fades nothing but the least bit.
    EXPECT_EQ(frontends::glow_kept(0, time_constant), 65535u);
    EXPECT_EQ(frontends::glow_kept(100, time_constant), 0u);
    EXPECT_EQ(frontends::decay_glow(frontends::glow_normal, 0, 0), 0) << "a long frame: dark at once";
}

TEST(GlowRamp, RunsFromBlackThroughThePhosphorToItsIntenseTint)
{
    for (const frontends::Colour phosphor : {frontends::green_phosphor, frontends::amber_phosphor, frontends::white_phosphor}) {
        const frontends::GlowRamp ramp(phosphor, packed);
        for (const Level level : {Level::off, Level::normal, Level::intense})
            EXPECT_EQ(ramp[frontends::glow_of(level)], packed(frontends::level_colour(phosphor, level)))
                << "level " << static_cast<int>(level);
        // Fading, a pixel stays the phosphor's hue: each channel never darker than at a lower glow.
        frontends::Colour below = frontends::black;
        for (int glow = 0; glow <= frontends::glow_intense; glow += 16) {
            const frontends::Colour colour = frontends::GlowRamp::colour_at(phosphor, static_cast<Glow>(glow));
            ASSERT_TRUE(colour.red >= below.red && colour.green >= below.green && colour.blue >= below.blue) << glow;
            below = colour;
        }
        const frontends::Colour half = frontends::GlowRamp::colour_at(phosphor, frontends::glow_normal / 2);
        EXPECT_NEAR(half.green, phosphor.green / 2.0, 1.0) << "half the glow, half the phosphor";
        EXPECT_NEAR(half.red, phosphor.red / 2.0, 1.0);
    }
}

}  // namespace
