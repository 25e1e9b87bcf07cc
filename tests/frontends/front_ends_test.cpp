// What the displays make of the card's picture and of the host's keys:
// phosphor names, where the picture goes in a window of any size, braille
// that keeps one-pixel lines and the monitor's shape, and keys that reach the
// PC as its own scan codes and characters.
#include <gtest/gtest.h>

#include <curses.h>

#include "frontends/braille_raster.hpp"
#include "frontends/phosphor.hpp"
#include "frontends/terminal_display.hpp"
#include "frontends/window_layout.hpp"
#include "machine/keyboard.hpp"
#ifdef HGCDEMO_WINDOW
#include <SDL_keyboard.h>

#include "frontends/window_keys.hpp"
#endif

namespace {

using frontends::Colour;

TEST(Phosphor, NamesAndHexColoursParse)
{
    struct Case {
        const char* text;
        // Empty where parsing must fail, so one comparison serves good and bad texts alike.
        std::optional<Colour> colour;
    };
    const Case cases[] = {
        {"green", frontends::green_phosphor}, {"amber", frontends::amber_phosphor},
        {"white", frontends::white_phosphor}, {"FF8000", Colour{0xFF, 0x80, 0x00}},
        {"#0a0B0c", Colour{0x0A, 0x0B, 0x0C}}, {"", std::nullopt}, {"blue", std::nullopt},
        {"12345", std::nullopt}, {"1234567", std::nullopt}, {"12345G", std::nullopt}, {"#", std::nullopt}};
    // The text is printed with a failure, since the loop gives every case the same source line.
    for (const Case& c : cases) EXPECT_EQ(frontends::parse_phosphor(c.text), c.colour) << c.text;
}

TEST(Phosphor, TheHotkeyCyclesTheThreeAndLeavesACustomColourForGreen)
{
    EXPECT_EQ(frontends::next_phosphor(frontends::green_phosphor), frontends::amber_phosphor);
    EXPECT_EQ(frontends::next_phosphor(frontends::amber_phosphor), frontends::white_phosphor);
    EXPECT_EQ(frontends::next_phosphor(frontends::white_phosphor), frontends::green_phosphor);
    // A custom colour is not kept in the cycle: after one step the hotkey cannot bring it back.
    EXPECT_EQ(frontends::next_phosphor(Colour{1, 2, 3}), frontends::green_phosphor);
}

TEST(WindowLayout, FillsTheLargestRectangleOfTheChosenShapeWithEvenRows)
{
    struct Case {
        int window_width, window_height;
        frontends::LayoutChoice choice;
        // In order: whole blow-up across and down, then the rectangle's left, top, width and
        // height in the window.
        frontends::PictureLayout expected;
    };
    // The first flag gives square dots in place of the 4:3 shape, the second allows whole
    // multiples of 720 x 348 only.
    const frontends::LayoutChoice corrected{}, square{true, false}, whole{false, true}, whole_square{true, true};
    // What the picture leaves free is split evenly: 1920 - 1440 leaves 240 on each side. Fractions
    // are dropped: square dots at 1000 wide give 1000 * 348 / 720 = 483 rows, starting at (1000 -
    // 483) / 2 = 258. Without the whole-number flag the blow-up is still whole and rounded down:
    // 1080 / 348 gives 3, though the rectangle is 1080 high, not 1044. A picture larger than the
    // window gets a negative corner, (300 - 720) / 2 = -210, which cuts both sides equally.
    const Case cases[] = {
        // 4:3: 720 x 348 shows as 720 x 540, three rows of blow-up would be too many.
        {720, 540, corrected, {1, 1, {0, 0, 720, 540}}},
        {1440, 1080, corrected, {2, 3, {0, 0, 1440, 1080}}},
        // A wide window letterboxes left and right.
        {1920, 1080, corrected, {2, 3, {240, 0, 1440, 1080}}},
        // A tall one above and below.
        {800, 1000, corrected, {1, 1, {0, 200, 800, 600}}},
        {1440, 696, square, {2, 2, {0, 0, 1440, 696}}},
        {1000, 1000, square, {1, 1, {0, 258, 1000, 483}}},
        // Whole numbers only: 2 across, 3 down is the nearest to the 4:3 shape.
        {1600, 1200, whole, {2, 3, {80, 78, 1440, 1044}}},
        {1000, 700, whole, {1, 2, {140, 2, 720, 696}}},
        {2200, 1100, whole_square, {3, 3, {20, 28, 2160, 1044}}},
        // Too small for 1 across and 2 down: the picture at its own size, whole.
        {800, 600, whole, {1, 1, {40, 126, 720, 348}}},
        // Too small for even one blow-up: the picture at its own size, cut.
        {300, 200, whole_square, {1, 1, {-210, -74, 720, 348}}},
    };
    for (const Case& c : cases) {
        const frontends::PictureLayout layout = frontends::lay_out_picture(c.window_width, c.window_height, 720, 348, c.choice);
        EXPECT_EQ(layout, c.expected) << c.window_width << " x " << c.window_height << ": got " << layout.whole_x << "x"
                                      << layout.whole_y << " at " << layout.destination.x << "," << layout.destination.y
                                      << " " << layout.destination.width << " x " << layout.destination.height;
    }
}

// A picture of the card's 720 x 348 with nothing lit; the raster test also takes a fresh one to
// drop the dots of its first part.
machine::Picture blank_picture()
{
    machine::Picture picture;
    picture.resize(720, 348);
    return picture;
}

void light(machine::Picture& picture, int x, int y)
{
    // Eight dots to a byte, the leftmost in the high bit: x = 719 is byte 89 of its row, mask 01h.
    // The OR leaves the neighbours lit. Nothing checks the range, so x and y must lie inside the
    // picture.
    picture.bits[static_cast<std::size_t>(y * picture.stride + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

TEST(BrailleRaster, KeepsTheMonitorsShapeInAnyTerminal)
{
    struct Case {
        int columns, rows, dots_wide, dots_high;
    };
    // A cell is 2 dots wide and 4 high, and the dots keep to 4:3. At 160 x 49 there is room for
    // 196 dots down; 196 * 4 / 3 gives 261 across, and 261 * 3 / 4 gives 195 down. At 10 columns
    // the width decides: 20 across, 15 down.
    const Case cases[] = {
        {80, 24, 128, 96},    // height-bound: 24 rows of 4 dots
        {160, 49, 261, 195},  // tmux's 160 x 50 less the status line
        {400, 200, 720, 348}, // never more dots than pixels
        {10, 100, 20, 15},    // width-bound
    };
    for (const Case& c : cases) {
        frontends::BrailleRaster raster;
        raster.fit(c.columns, c.rows, 720, 348);
        EXPECT_EQ(raster.dots_wide(), c.dots_wide) << c.columns << " x " << c.rows;
        EXPECT_EQ(raster.dots_high(), c.dots_high) << c.columns << " x " << c.rows;
        // The cells must fit as well as the dots, or the picture would run past the terminal's
        // edge.
        EXPECT_LE(raster.columns(), c.columns);
        EXPECT_LE(raster.rows(), c.rows);
    }
}

TEST(BrailleRaster, OnePixelLinesSurviveShrinking)
{
    frontends::BrailleRaster raster;
    // This fit gives 128 x 96 dots, so a dot stands for more than five pixels across and more than
    // three down. A raster that sampled one pixel per dot could miss a line one pixel thick.
    raster.fit(80, 24, 720, 348);
    // Lines at the very edges: the last column and the last row.
    machine::Picture picture = blank_picture();
    for (int y = 0; y < 348; ++y) light(picture, 719, y);
    for (int x = 0; x < 720; ++x) light(picture, x, 347);
    const std::vector<std::uint8_t>& cells = raster.render(picture);
    const int columns = raster.columns(), rows = raster.rows();
    // Cells run row by row, so the last one of a row is at row * columns + columns - 1. Only
    // non-zero is asked for: which dots of the cell light is left open.
    for (int row = 0; row < rows; ++row)
        EXPECT_NE(cells[static_cast<std::size_t>(row * columns + columns - 1)], 0) << "right edge, row " << row;
    for (int column = 0; column < columns; ++column)
        EXPECT_NE(cells[static_cast<std::size_t>((rows - 1) * columns + column)], 0) << "bottom edge, column " << column;
    // Guards against the opposite error, a raster that passes the edge checks by lighting
    // everything.
    EXPECT_EQ(cells[0], 0) << "nothing lit in the top-left";

    // One pixel lights exactly one dot: dot 1 of the top-left cell.
    picture = blank_picture();
    light(picture, 0, 0);
    const std::vector<std::uint8_t>& single = raster.render(picture);
    EXPECT_EQ(single[0], 0x01);
    // The value above fixes the dot within its cell; this count shows that no other cell lit up
    // with it.
    EXPECT_EQ(std::count_if(single.begin(), single.end(), [](std::uint8_t cell) { return cell != 0; }), 1);
}

// Feeds the scan codes to a fresh keyboard and returns the one keystroke they leave. The second
// check catches a release or a shift that types something of its own. An empty buffer fails here
// but does not stop the test: the caller gets a default keystroke to compare.
machine::Keystroke typed(const std::initializer_list<std::uint8_t> scan_codes)
{
    machine::Keyboard keyboard;
    for (const std::uint8_t code : scan_codes) keyboard.receive(code);
    const auto keystroke = keyboard.buffer().pop();
    EXPECT_TRUE(keystroke);
    EXPECT_FALSE(keyboard.buffer().peek()) << "one keystroke only";
    return keystroke.value_or(machine::Keystroke{});
}

#ifdef HGCDEMO_WINDOW
TEST(WindowKeys, HostKeysReachThePcAsItsScanCodesAndCharacters)
{
    namespace scan = machine::scan;
    struct Case {
        SDL_Scancode key;
        bool shifted;
        // The PC's scan code, then the character; keys that type none, such as F1 and the arrows,
        // have 0 there.
        machine::Keystroke expected;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, false, {0x1E, 'a'}}, {SDL_SCANCODE_A, true, {0x1E, 'A'}},
        {SDL_SCANCODE_Z, false, {0x2C, 'z'}}, {SDL_SCANCODE_1, true, {0x02, '!'}},
        {SDL_SCANCODE_0, false, {0x0B, '0'}}, {SDL_SCANCODE_SLASH, true, {0x35, '?'}},
        {SDL_SCANCODE_APOSTROPHE, false, {0x28, '\''}}, {SDL_SCANCODE_RETURN, false, {scan::enter, '\r'}},
        {SDL_SCANCODE_ESCAPE, false, {scan::escape, 0x1B}}, {SDL_SCANCODE_BACKSPACE, false, {scan::backspace, '\b'}},
        {SDL_SCANCODE_TAB, false, {scan::tab, '\t'}}, {SDL_SCANCODE_SPACE, false, {scan::space, ' '}},
        {SDL_SCANCODE_F1, false, {scan::f1, 0}}, {SDL_SCANCODE_F10, false, {0x44, 0}},
        {SDL_SCANCODE_UP, false, {scan::up, 0}}, {SDL_SCANCODE_PAGEDOWN, false, {scan::page_down, 0}},
    };
    for (const Case& c : cases) {
        const auto code = frontends::pc_scan_code(c.key);
        // Must stop the test, not just note the failure, because the code is dereferenced next.
        ASSERT_TRUE(code) << SDL_GetScancodeName(c.key);
        // Shift goes down first and is never released, which is harmless as typed() makes a new
        // keyboard for each call. The casts are needed because the OR yields an int, which a
        // braced list of bytes does not accept.
        const machine::Keystroke keystroke =
            c.shifted ? typed({scan::left_shift, *code, static_cast<std::uint8_t>(*code | scan::release)})
                      : typed({*code, static_cast<std::uint8_t>(*code | scan::release)});
        EXPECT_EQ(keystroke, c.expected) << SDL_GetScancodeName(c.key);
    }
}

TEST(WindowKeys, ModifiersAloneNeverTypeAndPcLessKeysHaveNoCode)
{
    // These keys do have scan codes, unlike the ones at the end of the test, but pressing and
    // releasing one must leave the buffer empty.
    for (const SDL_Scancode modifier : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT,
                                        SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_SCROLLLOCK}) {
        const auto code = frontends::pc_scan_code(modifier);
        ASSERT_TRUE(code) << SDL_GetScancodeName(modifier);
        // A new keyboard for each key, so that a lock switched on by one cannot affect the next.
        machine::Keyboard keyboard;
        keyboard.receive(*code);
        keyboard.receive(static_cast<std::uint8_t>(*code | machine::scan::release));
        EXPECT_FALSE(keyboard.buffer().peek()) << SDL_GetScancodeName(modifier);
    }
    // F11 and F12 are the window's hotkeys; the PC's keyboard has neither.
    for (const SDL_Scancode key : {SDL_SCANCODE_F11, SDL_SCANCODE_F12, SDL_SCANCODE_LGUI, SDL_SCANCODE_APPLICATION})
        EXPECT_FALSE(frontends::pc_scan_code(key)) << SDL_GetScancodeName(key);
}
#endif

TEST(TerminalKeys, CursesKeyCodesBecomeThePcsKeystrokes)
{
    namespace scan = machine::scan;
    struct Case {
        int key;
        // Empty for a key that must not reach the PC, such as F11 or a mouse event.
        std::optional<machine::Keystroke> expected;
    };
    // The key codes are constants of curses, so the table is checked without starting a terminal
    // screen.
    const Case cases[] = {
        {KEY_F(1), machine::Keystroke{scan::f1, 0}}, {KEY_F(10), machine::Keystroke{0x44, 0}},
        {KEY_F(11), std::nullopt}, {KEY_UP, machine::Keystroke{scan::up, 0}},
        {KEY_LEFT, machine::Keystroke{scan::left, 0}}, {KEY_BACKSPACE, machine::Keystroke{scan::backspace, '\b'}},
        {KEY_ENTER, machine::Keystroke{scan::enter, '\r'}}, {KEY_DC, machine::Keystroke{scan::del, 0}},
        {KEY_MOUSE, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(frontends::keystroke_for_terminal_key(c.key), c.expected) << c.key;
}

}  // namespace
