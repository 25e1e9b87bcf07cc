// The glow of the writes: each kind in its own tint, away from the phosphors;
// full as written, fading over a second of emulated time and out after it;
// held while the clock stands; put out by a seek back.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontends/common/write_glow.hpp"

namespace {

using frontends::ByteGlow;
using frontends::Colour;
using machine::WriteKind;

TEST(WriteGlow, EachKindHasItsOwnTintAwayFromThePhosphors)
{
    const WriteKind kinds[] = {WriteKind::set_bits, WriteKind::clear_bits, WriteKind::zero};
    for (const WriteKind a : kinds) {
        for (const Colour phosphor : {frontends::green_phosphor, frontends::amber_phosphor, frontends::white_phosphor})
            EXPECT_NE(frontends::write_tint(a), phosphor);
        for (const WriteKind b : kinds) {
            if (a == b) continue;
            EXPECT_NE(frontends::write_tint(a), frontends::write_tint(b));
        }
    }
}

TEST(WriteGlow, FadesOverASecondOfEmulatedTimeAndHoldsWhileTheClockStands)
{
    struct Case {
        double written_at, now;
        std::optional<double> strength;  // none: no glow
    };
    for (const Case c : {Case{10, 10, 1.0}, Case{10, 10.25, 0.75}, Case{10, 10.5, 0.5}, Case{10, 10.98, 0.02},
                         Case{10, 11, std::nullopt}, Case{10, 30, std::nullopt}}) {
        SCOPED_TRACE(testing::Message() << "written at " << c.written_at << " s, now " << c.now << " s");
        frontends::WriteGlow glow;
        glow.reach(c.written_at);
        glow.on_write(0x8123, WriteKind::clear_bits);
        glow.reach(c.now);
        glow.reach(c.now);  // a pause: the same moment again, and again
        const auto seen = glow.glow_of(0x8123);
        ASSERT_EQ(seen.has_value(), c.strength.has_value());
        EXPECT_EQ(glow.glowing().size(), c.strength ? 1u : 0u);
        if (!seen) continue;
        EXPECT_EQ(seen->kind, WriteKind::clear_bits);
        EXPECT_NEAR(seen->strength, *c.strength, 1e-9);
    }
}

TEST(WriteGlow, ALaterWriteTakesTheByteOverAndASeekBackPutsAllOut)
{
    frontends::WriteGlow glow;
    glow.reach(1);
    glow.on_write(0x8000, WriteKind::zero);
    glow.on_write(0x9000, WriteKind::set_bits);
    glow.reach(1.5);
    glow.on_write(0x8000, WriteKind::set_bits);
    glow.reach(1.75);
    EXPECT_EQ(glow.glowing().size(), 2u);
    EXPECT_NEAR(glow.glow_of(0x8000)->strength, 0.75, 1e-9);
    EXPECT_EQ(glow.glow_of(0x8000)->kind, WriteKind::set_bits);
    EXPECT_NEAR(glow.glow_of(0x9000)->strength, 0.25, 1e-9);
    EXPECT_FALSE(glow.glow_of(0x8001));
    glow.reach(0.5);
    EXPECT_TRUE(glow.glowing().empty());
    EXPECT_FALSE(glow.glow_of(0x8000));
}

TEST(WriteGlow, ADotGoesFromItsOwnColourToTheTintByTheGlowsStrength)
{
    const Colour dot = frontends::green_phosphor, tint = frontends::write_tint(WriteKind::set_bits);
    EXPECT_EQ(frontends::glowing_dot(dot, true, {WriteKind::set_bits, 0}), dot);
    EXPECT_EQ(frontends::glowing_dot(dot, true, {WriteKind::set_bits, 1}), tint);
    EXPECT_EQ(frontends::glowing_dot(dot, false, {WriteKind::set_bits, 0}), frontends::black);
    // A dark dot of a glowing byte shows, dimmer than a lit one.
    const Colour dark = frontends::glowing_dot(dot, false, {WriteKind::set_bits, 1});
    EXPECT_NE(dark, frontends::black);
    EXPECT_LT(dark.blue, tint.blue);
    const Colour half = frontends::glowing_dot(dot, true, {WriteKind::set_bits, 0.5});
    EXPECT_GT(half.blue, dot.blue);
    EXPECT_LT(half.blue, tint.blue);
}

}  // namespace
