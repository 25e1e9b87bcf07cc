// The character generator: blank cells only where code page 437 has no
// character, a glyph of its own for every other code, the leftmost dot in
// bit 7, blocks and shades that fill their share of the cell, and line-drawing
// glyphs whose strokes reach the cell's edges where the lines continue and
// meet their neighbours' strokes there.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "machine/character_rom.hpp"

namespace {

using machine::character_rom;
using machine::glyph_lines;

using Glyph = std::vector<std::uint8_t>;

constexpr int glyph_width = 8;
constexpr std::uint8_t leftmost_dot = 0x80;
constexpr std::uint8_t rightmost_dot = 0x01;
constexpr std::uint8_t full_line = 0xFF;

Glyph glyph(int code)
{
    return {std::begin(character_rom[code]), std::end(character_rom[code])};
}

int dots(const Glyph& lines, std::uint8_t columns = full_line)
{
    int count = 0;
    for (const auto line : lines) count += std::popcount(static_cast<std::uint8_t>(line & columns));
    return count;
}

Glyph mirrored(const Glyph& lines)
{
    Glyph mirror;
    for (const auto line : lines) {
        std::uint8_t reversed = 0;
        for (int dot = 0; dot < glyph_width; ++dot) {
            if (line & (leftmost_dot >> dot)) reversed |= static_cast<std::uint8_t>(rightmost_dot << dot);
        }
        mirror.push_back(reversed);
    }
    return mirror;
}

// The lines on which a glyph has a dot in the given column, one bit a line.
unsigned column_profile(int code, std::uint8_t column)
{
    unsigned profile = 0;
    for (int line = 0; line < glyph_lines; ++line) {
        if (character_rom[code][line] & column) profile |= 1u << line;
    }
    return profile;
}

TEST(CharacterRom, IsBlankOnlyForNulSpaceAndNoBreakSpace)
{
    const std::set<int> blank_codes{0x00, 0x20, 0xFF};
    for (int code = 0; code < machine::character_count; ++code) {
        EXPECT_EQ(dots(glyph(code)) == 0, blank_codes.contains(code)) << "code " << std::hex << code;
    }
}

TEST(CharacterRom, GivesEveryDrawnCharacterAGlyphOfItsOwn)
{
    std::set<Glyph> seen;
    for (int code = 0; code < machine::character_count; ++code) {
        const Glyph lines = glyph(code);
        if (dots(lines) > 0) {
            EXPECT_TRUE(seen.insert(lines).second) << "code " << std::hex << code << " repeats a glyph";
        }
    }
}

TEST(CharacterRom, BlocksAndShadesFillTheirShareOfTheCell)
{
    Glyph upper_half(glyph_lines, 0), lower_half(glyph_lines, full_line);
    for (int line = 0; line < glyph_lines / 2; ++line) std::swap(upper_half[line], lower_half[line]);
    EXPECT_EQ(glyph(0xDB), Glyph(glyph_lines, full_line));  // █
    EXPECT_EQ(glyph(0xDC), lower_half);                     // ▄
    EXPECT_EQ(glyph(0xDD), Glyph(glyph_lines, 0xF0));       // ▌
    EXPECT_EQ(glyph(0xDE), Glyph(glyph_lines, 0x0F));       // ▐
    EXPECT_EQ(glyph(0xDF), upper_half);                     // ▀
    // ░ ▒ ▓: a quarter, a half and three quarters of the dots.
    const int cell_dots = glyph_width * glyph_lines;
    EXPECT_EQ(dots(glyph(0xB0)), cell_dots / 4);
    EXPECT_EQ(dots(glyph(0xB1)), cell_dots / 2);
    EXPECT_EQ(dots(glyph(0xB2)), cell_dots * 3 / 4);
}

TEST(CharacterRom, DrawsTheLeftmostDotInBit7)
{
    constexpr std::uint8_t left_half = 0xF0, right_half = 0x0F;
    // Letters with their stem on the left, and letters with it on the right.
    for (const char letter : std::string("BEFKLPRbhkp")) {
        const Glyph lines = glyph(letter);
        EXPECT_NE(mirrored(lines), lines) << letter;
        EXPECT_GT(dots(lines, left_half), dots(lines, right_half)) << letter;
    }
    for (const char letter : std::string("Jdq")) {
        EXPECT_LT(dots(glyph(letter), left_half), dots(glyph(letter), right_half)) << letter;
    }
    // Mirror-image pairs, among them ► and ◄.
    for (const auto& [left, right] : std::vector<std::pair<int, int>>{{'(', ')'}, {'[', ']'}, {'<', '>'}, {'/', '\\'},
                                                                     {0x10, 0x11}}) {
        EXPECT_EQ(mirrored(glyph(left)), glyph(right)) << std::hex << left << " and " << right;
    }
}

TEST(CharacterRom, KeepsLineDrawingFromB3hToBFhOffTheRightEdge)
{
    // The card repeats the 8th column into the 9th only from C0h to DFh, so
    // these glyphs, which the 9th column leaves dark, must end short of it.
    for (int code = 0xB3; code <= 0xBF; ++code) {
        EXPECT_EQ(column_profile(code, rightmost_dot), 0u) << "code " << std::hex << code;
    }
}

enum class Stroke { none, single, twin };

struct BoxPiece {
    int code;
    const char* name;
    Stroke left, right, top, bottom;
};

void PrintTo(const BoxPiece& piece, std::ostream* out) { *out << piece.name; }

class BoxDrawing : public testing::TestWithParam<BoxPiece> {};

// A stroke that leaves the cell must meet the neighbour's straight line of the
// same weight: the same lines at the left and right edges as ─ or ═, the same
// columns at the top and bottom as │ or ║.
unsigned side_profile(Stroke stroke)
{
    return stroke == Stroke::none ? 0 : column_profile(stroke == Stroke::single ? 0xC4 : 0xCD, leftmost_dot);
}

unsigned end_profile(Stroke stroke)
{
    return stroke == Stroke::none ? 0 : character_rom[stroke == Stroke::single ? 0xB3 : 0xBA][0];
}

TEST(CharacterRom, DrawsStraightLinesFromEdgeToEdge)
{
    for (const int code : {0xC4, 0xCD}) {  // ─ ═: whole dot lines, the same at both edges
        for (const auto line : glyph(code)) EXPECT_TRUE(line == 0 || line == full_line) << std::hex << code;
        EXPECT_NE(column_profile(code, leftmost_dot), 0u) << std::hex << code;
        EXPECT_EQ(character_rom[code][0] | character_rom[code][glyph_lines - 1], 0) << std::hex << code;
    }
    for (const int code : {0xB3, 0xBA}) {  // │ ║: the same columns on every line
        EXPECT_EQ(glyph(code), Glyph(glyph_lines, character_rom[code][0])) << std::hex << code;
        EXPECT_NE(character_rom[code][0], 0) << std::hex << code;
        EXPECT_EQ(column_profile(code, leftmost_dot) | column_profile(code, rightmost_dot), 0u) << std::hex << code;
    }
    EXPECT_NE(side_profile(Stroke::single), side_profile(Stroke::twin));
    EXPECT_NE(end_profile(Stroke::single), end_profile(Stroke::twin));
}

TEST_P(BoxDrawing, ReachesTheEdgesItsLinesContinueTo)
{
    const BoxPiece& piece = GetParam();
    EXPECT_EQ(column_profile(piece.code, leftmost_dot), side_profile(piece.left)) << "left edge";
    EXPECT_EQ(column_profile(piece.code, rightmost_dot), side_profile(piece.right)) << "right edge";
    EXPECT_EQ(character_rom[piece.code][0], end_profile(piece.top)) << "top edge";
    EXPECT_EQ(character_rom[piece.code][glyph_lines - 1], end_profile(piece.bottom)) << "bottom edge";
}

constexpr auto no = Stroke::none, one = Stroke::single, two = Stroke::twin;

INSTANTIATE_TEST_SUITE_P(CharacterRom, BoxDrawing,
                         testing::Values(BoxPiece{0xC4, "horizontal", one, one, no, no},
                                         BoxPiece{0xB3, "vertical", no, no, one, one},
                                         BoxPiece{0xCD, "double_horizontal", two, two, no, no},
                                         BoxPiece{0xBA, "double_vertical", no, no, two, two},
                                         BoxPiece{0xC5, "cross", one, one, one, one},
                                         BoxPiece{0xCE, "double_cross", two, two, two, two},
                                         BoxPiece{0xDA, "down_and_right", no, one, no, one},
                                         BoxPiece{0xBF, "down_and_left", one, no, no, one},
                                         BoxPiece{0xC0, "up_and_right", no, one, one, no},
                                         BoxPiece{0xD9, "up_and_left", one, no, one, no},
                                         BoxPiece{0xC9, "double_down_and_right", no, two, no, two},
                                         BoxPiece{0xBB, "double_down_and_left", two, no, no, two},
                                         BoxPiece{0xC8, "double_up_and_right", no, two, two, no},
                                         BoxPiece{0xBC, "double_up_and_left", two, no, two, no},
                                         BoxPiece{0xC3, "vertical_and_right", no, one, one, one},
                                         BoxPiece{0xB4, "vertical_and_left", one, no, one, one},
                                         BoxPiece{0xC2, "down_and_horizontal", one, one, no, one},
                                         BoxPiece{0xC1, "up_and_horizontal", one, one, one, no},
                                         BoxPiece{0xD5, "down_single_and_right_double", no, two, no, one},
                                         BoxPiece{0xD6, "down_double_and_right_single", no, one, no, two},
                                         BoxPiece{0xD8, "vertical_single_and_horizontal_double", two, two, one, one},
                                         BoxPiece{0xD7, "vertical_double_and_horizontal_single", one, one, two, two}),
                         [](const testing::TestParamInfo<BoxPiece>& piece) { return std::string(piece.param.name); });

}  // namespace
