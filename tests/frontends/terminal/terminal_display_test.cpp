// What the terminal makes of the card's picture and of the keys typed
// there: braille that keeps one-pixel lines and the monitor's shape, the
// text screen's characters as their Unicode look-alikes and its attributes
// as bold, underline and reverse, and curses' key codes that reach the PC as
// its own keystrokes.
#include <gtest/gtest.h>

#include <utility>

#include <curses.h>

#include <algorithm>
#include <optional>

#include "frontends/terminal/braille_raster.hpp"
#include "frontends/terminal/code_page_437.hpp"
#include "frontends/terminal/terminal_display.hpp"
#include "machine/keyboard.hpp"

namespace {

machine::Picture blank_picture()
{
    machine::Picture picture;
    picture.resize(720, 348);
    return picture;
}

void light(machine::Picture& picture, int x, int y)
{
    picture.bits[static_cast<std::size_t>(y * picture.stride + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

TEST(BrailleRaster, KeepsTheMonitorsShapeInAnyTerminal)
{
    struct Case {
        int columns, rows, dots_wide, dots_high;
    };
    const Case cases[] = {
        {80, 24, 128, 96},    // height-bound: 24 rows of 4 dots
        {160, 49, 261, 195},  // tmux's 160 x 50 less the status line
        {400, 200, 464, 348}, // never more dots than pixels, and still 4:3
        {500, 150, 464, 348}, // a tall terminal
        {10, 100, 20, 15},    // width-bound
    };
    for (const Case& c : cases) {
        frontends::BrailleRaster raster;
        raster.fit(c.columns, c.rows, 720, 348);
        EXPECT_EQ(raster.dots_wide(), c.dots_wide) << c.columns << " x " << c.rows;
        EXPECT_EQ(raster.dots_high(), c.dots_high) << c.columns << " x " << c.rows;
        EXPECT_LE(raster.columns(), c.columns);
        EXPECT_LE(raster.rows(), c.rows);
    }
}

TEST(BrailleRaster, APictureOfNoSizeIsABlankScreen)
{
    for (const auto& [width, height] : {std::pair{0, 348}, std::pair{720, 0}, std::pair{0, 0}}) {
        frontends::BrailleRaster raster;
        raster.fit(80, 24, width, height);
        machine::Picture picture;
        picture.resize(width, height);
        EXPECT_TRUE(raster.render(picture).empty()) << width << " x " << height;
        EXPECT_EQ(raster.columns(), 0);
        EXPECT_EQ(raster.rows(), 0);
    }
}

TEST(BrailleRaster, OnePixelLinesSurviveShrinking)
{
    frontends::BrailleRaster raster;
    raster.fit(80, 24, 720, 348);
    // Lines at the very edges: the last column and the last row.
    machine::Picture picture = blank_picture();
    for (int y = 0; y < 348; ++y) light(picture, 719, y);
    for (int x = 0; x < 720; ++x) light(picture, x, 347);
    const std::vector<std::uint8_t>& cells = raster.render(picture);
    const int columns = raster.columns(), rows = raster.rows();
    for (int row = 0; row < rows; ++row)
        EXPECT_NE(cells[static_cast<std::size_t>(row * columns + columns - 1)], 0) << "right edge, row " << row;
    for (int column = 0; column < columns; ++column)
        EXPECT_NE(cells[static_cast<std::size_t>((rows - 1) * columns + column)], 0) << "bottom edge, column " << column;
    EXPECT_EQ(cells[0], 0) << "nothing lit in the top-left";

    // One pixel lights exactly one dot: dot 1 of the top-left cell.
    picture = blank_picture();
    light(picture, 0, 0);
    const std::vector<std::uint8_t>& single = raster.render(picture);
    EXPECT_EQ(single[0], 0x01);
    EXPECT_EQ(std::count_if(single.begin(), single.end(), [](std::uint8_t cell) { return cell != 0; }), 1);
}

TEST(CodePage437, CharactersBecomeTheirUnicodeLookAlikes)
{
    struct Case {
        std::uint8_t character;
        char32_t expected;
    };
    const Case cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x1F, U'▼'}, {0x20, U' '}, {0x41, U'A'}, {0x7F, U'⌂'},
        {0x80, U'Ç'}, {0x9B, U'¢'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'}, {0xDB, U'█'},
        {0xE1, U'ß'}, {0xFE, U'■'}, {0xFF, U' '},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontends::unicode_of_code_page_437(c.character), c.expected) << std::hex << int{c.character};
}

TEST(TerminalLook, AttributesShowAsBoldUnderlineAndReverse)
{
    struct Case {
        std::uint8_t attribute;
        bool blink_enabled, blink_shown;
        frontends::TerminalLook expected;  // glyph shown, bold, underline, reverse
    };
    const Case cases[] = {
        {0x07, false, true, {true, false, false, false}},   // normal
        {0x0F, false, true, {true, true, false, false}},    // intense
        {0x01, false, true, {true, false, true, false}},    // underline
        {0x09, false, true, {true, true, true, false}},     // intense underline
        {0x70, false, true, {true, false, false, true}},    // reverse
        {0x78, false, true, {true, false, false, true}},    // shown as 70h
        {0x00, false, true, {false, false, false, false}},  // the four blanks
        {0x08, false, true, {false, false, false, false}},
        {0x80, true, true, {false, false, false, false}},
        {0x88, false, true, {false, false, false, false}},
        {0x87, true, true, {true, false, false, false}},    // blinking, in its on phase
        {0x87, true, false, {false, false, false, false}},  // and in its off phase
        {0x81, true, false, {false, false, false, false}},  // the underline blinks with the glyph
        {0xF0, true, false, {false, false, false, true}},   // a blinking reverse cell keeps its background
        {0x87, false, false, {true, false, false, false}},  // bit 7 without blinking: no blink
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontends::terminal_look_of(c.attribute, c.blink_enabled, c.blink_shown), c.expected)
            << std::hex << int{c.attribute} << " blink " << c.blink_enabled << c.blink_shown;
}

TEST(TerminalKeys, CursesKeyCodesBecomeThePcsKeystrokes)
{
    namespace scan = machine::scan;
    struct Case {
        int key;
        std::optional<machine::Keystroke> expected;
    };
    const Case cases[] = {
        {KEY_F(1), machine::Keystroke{scan::f1, 0}}, {KEY_F(10), machine::Keystroke{0x44, 0}},
        {KEY_IC, machine::Keystroke{scan::insert, 0}},
        {KEY_BACKSPACE, machine::Keystroke{scan::backspace, '\b'}},
        {KEY_ENTER, machine::Keystroke{scan::enter, '\r'}}, {KEY_DC, machine::Keystroke{scan::del, 0}},
        {KEY_MOUSE, std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(frontends::keystroke_for_terminal_key(c.key), c.expected) << c.key;
        EXPECT_FALSE(frontends::terminal_host_action(c.key)) << c.key << " is the PC's";
    }
}

TEST(TerminalKeys, TheGreyKeysMoveThroughTheRunF12PausesAndF11ChangesTheView)
{
    using frontends::HostAction;
    const std::pair<int, HostAction> cases[] = {
        {KEY_LEFT, HostAction::frame_back},        {KEY_RIGHT, HostAction::frame_on},
        {KEY_DOWN, HostAction::second_back},       {KEY_UP, HostAction::second_on},
        {KEY_NPAGE, HostAction::ten_seconds_back}, {KEY_PPAGE, HostAction::ten_seconds_on},
        {KEY_HOME, HostAction::to_start},          {KEY_END, HostAction::to_latest},
        {KEY_FIND, HostAction::to_start},          {KEY_SELECT, HostAction::to_latest},
        {KEY_F(12), HostAction::pause},           {KEY_F(11), HostAction::next_view}};
    for (const auto& [key, action] : cases) {
        EXPECT_EQ(frontends::terminal_host_action(key), action) << key;
        EXPECT_FALSE(frontends::keystroke_for_terminal_key(key)) << key << " is the host's";
    }
}

}  // namespace
