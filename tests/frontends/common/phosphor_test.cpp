// Phosphor names and hex colours parse to the monitor's colours, and the
// window's hotkey steps through the three named ones.
#include <gtest/gtest.h>

#include <optional>

#include "frontends/common/phosphor.hpp"

namespace {

using frontends::Colour;

TEST(Phosphor, NamesAndHexColoursParse)
{
    struct Case {
        const char* text;
        // No value means the text must be refused.
        std::optional<Colour> colour;
    };
    // Six hex digits pass in either case, with or without a leading #. Five or seven digits, or a
    // G among them, are refused, not padded or cut.
    const Case cases[] = {
        {"green", frontends::green_phosphor}, {"amber", frontends::amber_phosphor},
        {"white", frontends::white_phosphor}, {"FF8000", Colour{0xFF, 0x80, 0x00}},
        {"#0a0B0c", Colour{0x0A, 0x0B, 0x0C}}, {"", std::nullopt}, {"blue", std::nullopt},
        {"12345", std::nullopt}, {"1234567", std::nullopt}, {"12345G", std::nullopt}, {"#", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(frontends::parse_phosphor(c.text), c.colour) << c.text;
}

TEST(Phosphor, TheHotkeyCyclesTheThreeAndLeavesACustomColourForGreen)
{
    EXPECT_EQ(frontends::next_phosphor(frontends::green_phosphor), frontends::amber_phosphor);
    EXPECT_EQ(frontends::next_phosphor(frontends::amber_phosphor), frontends::white_phosphor);
    EXPECT_EQ(frontends::next_phosphor(frontends::white_phosphor), frontends::green_phosphor);
    // A colour outside the three has no place in the cycle, so the step enters it at green.
    EXPECT_EQ(frontends::next_phosphor(Colour{1, 2, 3}), frontends::green_phosphor);
}

TEST(Phosphor, IntenseGlowsHalfwayToWhiteAndOffIsBlack)
{
    using frontends::Colour;
    using machine::Level;
    EXPECT_EQ(frontends::level_colour(frontends::green_phosphor, Level::off), frontends::black);
    EXPECT_EQ(frontends::level_colour(frontends::green_phosphor, Level::normal), frontends::green_phosphor);
    // Each channel goes halfway to FFh, a half rounding up: 41h is 65, and (65 + 255) / 2 = 160 =
    // A0h; 0 gives 127.5, so 80h. The parentheses around the expected colour keep its commas from
    // splitting the macro's arguments.
    EXPECT_EQ(frontends::level_colour(Colour{0x41, 0xFF, 0x00}, Level::intense), (Colour{0xA0, 0xFF, 0x80}));
    // Black still turns grey: the step moves towards white, where scaling the colour up would
    // leave 0 at 0.
    EXPECT_EQ(frontends::level_colour(Colour{0x00, 0x00, 0x00}, Level::intense), (Colour{0x80, 0x80, 0x80}));
}

}  // namespace
