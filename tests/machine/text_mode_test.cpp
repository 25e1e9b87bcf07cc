// The text-mode picture as the monitor shows it. Every character code fills
// its 9 x 14 cell dot for dot from the character generator, the 9th dot
// repeating the 8th only for the line-drawing codes C0h-DFh. Each class of
// attribute lights the glyph, the underline and the background at its own
// level, and a blinking character shows only its background for frames 16-31
// of every 32. The cursor covers lines R10 to R11 of its cell (the top and the
// bottom when the start is past the end, nothing when the start is below the
// cell) for frames 0-7 of every 16, at the level of the cell's foreground as
// if it did not blink: a dark bar on a reverse cell, the glyph's level through
// a blinking cell's hidden phase, and the normal level on a blank cell, which
// has no foreground to take. Video off is dark;
// the start address moves the screen over text memory, which wraps at 4 KiB;
// registers no mode sets give an empty, a taller or a wider picture, never
// one read from outside text memory. The expected dots come from the
// character generator and these rules alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "machine/bios.hpp"
#include "machine/card.hpp"
#include "machine/character_rom.hpp"
#include "machine/picture.hpp"
#include "seam/card_ports.hpp"

namespace {

using machine::Level;
using machine::Picture;

constexpr int cell_width = 9;
constexpr int cell_lines = 14;  // R9 + 1 at mode 07h
constexpr int columns = 80, rows = 25;
constexpr int screen_width = columns * cell_width, screen_height = rows * cell_lines;
constexpr std::uint32_t text_words = 2048;  // the 4 KiB text mode reads
constexpr int underline_line = 12;

constexpr std::uint8_t video_on_blinking = 0x29;  // as mode 07h leaves it
constexpr std::uint8_t video_on_steady = 0x09;    // blink disabled: bit 7 brightens the background instead
constexpr std::uint8_t video_off = 0x21;

constexpr std::uint8_t space = 0x20, letter_a = 0x41, horizontal_line = 0xC4, vertical_line = 0xB3;
constexpr std::uint8_t dark_shade = 0xB2, full_block = 0xDB;
constexpr std::uint8_t normal = 0x07, intense = 0x0F;

constexpr std::uint16_t off_screen = columns * rows;  // a cursor address no cell of a mode 07h screen has

// A card on its own in mode 07h, the cursor parked off the screen.
class TextCard {
public:
    TextCard()
    {
        machine::Bios(card_).set_video_mode(0x07);
        set_cursor(off_screen);
    }

    void set_register(int reg, std::uint8_t value)
    {
        card_.write_port(card_port::crtc_index, static_cast<std::uint8_t>(reg));
        card_.write_port(card_port::crtc_data, value);
    }
    void set_start(std::uint16_t word) { set_pair(machine::crtc::start_address_high, word); }
    void set_cursor(std::uint16_t word) { set_pair(machine::crtc::cursor_address_high, word); }
    void set_cursor_lines(std::uint8_t first, std::uint8_t last)
    {
        set_register(machine::crtc::cursor_start, first);
        set_register(machine::crtc::cursor_end, last);
    }
    void set_mode_control(std::uint8_t value) { card_.write_port(card_port::mode_control, value); }

    void put(std::uint32_t word, std::uint8_t code, std::uint8_t attribute)
    {
        card_.memory()[2 * word] = code;
        card_.memory()[2 * word + 1] = attribute;
    }

    const Picture& scan_out(std::uint64_t frame)
    {
        card_.scan_out(picture_, frame);
        return picture_;
    }

private:
    void set_pair(int high, std::uint16_t value)
    {
        set_register(high, static_cast<std::uint8_t>(value >> 8));
        set_register(high + 1, static_cast<std::uint8_t>(value & 0xFF));
    }

    machine::Card card_;
    Picture picture_;
};

// Dot 0-8 of line `line` of a cell showing `code`: the glyph line's bits 7 to
// 0, then dot 7 once more for the line-drawing codes and nothing for the rest.
// A cell taller than the glyph is blank below it.
bool glyph_dot(std::uint8_t code, int line, int dot)
{
    if (line >= machine::glyph_lines) return false;
    const bool line_drawing = code >= 0xC0 && code <= 0xDF;
    const int bit = dot < 8 ? 7 - dot : line_drawing ? 0 : -1;
    return bit >= 0 && ((machine::character_rom[code][line] >> bit) & 1) != 0;
}

Level level_at(const Picture& picture, int x, int y)
{
    if (!picture.lit(x, y)) return Level::off;
    return picture.bright(x, y) ? Level::intense : Level::normal;
}

const char* name_of(Level level)
{
    switch (level) {
    case Level::off: return "off";
    case Level::normal: return "normal";
    case Level::intense: return "intense";
    }
    return "?";
}

using Expected = std::function<Level(int x, int y)>;

// Every dot of `picture` against `expected`, naming the first few that differ.
// An intense bit where the dot is not lit counts as a difference too.
testing::AssertionResult shows(const Picture& picture, int width, int height, const Expected& expected)
{
    if (picture.width != width || picture.height != height)
        return testing::AssertionFailure() << "the picture is " << picture.width << " x " << picture.height
                                           << ", not " << width << " x " << height;
    long wrong = 0;
    std::string first;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Level actual = level_at(picture, x, y), wanted = expected(x, y);
            const bool stray_intense = picture.bright(x, y) && !picture.lit(x, y);
            if (actual == wanted && !stray_intense) continue;
            if (++wrong <= 8)
                first += " (" + std::to_string(x) + "," + std::to_string(y) + ") " + name_of(actual) +
                         (stray_intense ? " with a stray intense bit" : "") + " for " + name_of(wanted) + ";";
        }
    }
    if (wrong == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " dots wrong:" << first;
}

Level dark(int, int) { return Level::off; }

// A cell of a plain screen: a glyph at one level, on nothing.
struct Glyph {
    std::uint8_t code = space;
    Level level = Level::off;
};

// A screen of plain cells `characters` wide and `lines_per_row` scan lines
// tall, no cursor on it; cell n (counted along the rows) is `cell_at(n)`.
Expected plain_screen(int characters, int lines_per_row, std::function<Glyph(int n)> cell_at)
{
    return [=](int x, int y) {
        const Glyph glyph = cell_at(y / lines_per_row * characters + x / cell_width);
        return glyph_dot(glyph.code, y % lines_per_row, x % cell_width) ? glyph.level : Level::off;
    };
}

// A glyph for every word of text memory, neighbours and words 256 apart
// unlike, and solid intense blocks in the rest of the card's memory, so that a
// cell read from the wrong word or from past 4 KiB shows.
Glyph pattern(std::uint32_t word)
{
    return {static_cast<std::uint8_t>(word * 7 + word / 256 * 3 + 1), word % 3 == 0 ? Level::intense : Level::normal};
}

void fill_with_pattern(TextCard& text)
{
    for (std::uint32_t word = 0; word < machine::Card::memory_size / 2; ++word) {
        const Glyph glyph = pattern(word);
        if (word < text_words)
            text.put(word, glyph.code, glyph.level == Level::intense ? intense : normal);
        else
            text.put(word, full_block, intense);
    }
}

TEST(TextGlyphs, EveryCodeFillsItsCellDotForDot)
{
    // Cells 0-255 show codes 00h-FFh; the rest of the screen stays spaces.
    TextCard text;
    for (std::uint32_t code = 0; code < machine::character_count; ++code)
        text.put(code, static_cast<std::uint8_t>(code), normal);
    const Picture& picture = text.scan_out(0);
    EXPECT_TRUE(shows(picture, screen_width, screen_height, plain_screen(columns, cell_lines, [](int n) {
                          return n < machine::character_count ? Glyph{static_cast<std::uint8_t>(n), Level::normal}
                                                              : Glyph{};
                      })));

    // The 9th column where dot 7 is lit: repeated inside C0h-DFh, background outside.
    struct NinthDot {
        std::uint8_t code;
        int line;
        bool lit;
    };
    for (const NinthDot d : {NinthDot{horizontal_line, 6, true}, NinthDot{0xC0, 6, true}, NinthDot{0xDF, 0, true},
                             NinthDot{dark_shade, 1, false}, NinthDot{0x08, 0, false}, NinthDot{0x54, 2, false}}) {
        SCOPED_TRACE(testing::Message() << "code " << std::hex << int(d.code) << "h line " << std::dec << d.line);
        const int x = d.code % columns * cell_width, y = d.code / columns * cell_lines + d.line;
        ASSERT_TRUE(picture.lit(x + 7, y));
        EXPECT_EQ(picture.lit(x + 8, y), d.lit);
    }
}

// How a cell with an attribute shows: the glyph's dots, the rest of the cell,
// and line 12 when the attribute underlines (off: no underline line).
struct AttributeCase {
    const char* name;
    std::uint8_t attribute;
    std::uint8_t mode_control;
    std::uint64_t frame;
    Level glyph, background, underline;
};

// A case's test name is its `name`, and so is what a failure prints of it.
template <class Case>
std::string case_name(const testing::TestParamInfo<Case>& test) { return test.param.name; }
void PrintTo(const AttributeCase& c, std::ostream* out) { *out << c.name; }

class TextAttribute : public testing::TestWithParam<AttributeCase> {};

TEST_P(TextAttribute, LightsGlyphUnderlineAndBackgroundAtTheirLevels)
{
    const AttributeCase& c = GetParam();
    constexpr int row = 12, column = 40;
    // A glyph without a 9th column, one with, and one without dots (its row else dark).
    for (const std::uint8_t code : {letter_a, horizontal_line, space}) {
        SCOPED_TRACE(testing::Message() << "code " << std::hex << int(code) << "h");
        TextCard text;
        text.set_mode_control(c.mode_control);
        text.put(row * columns + column, code, c.attribute);
        EXPECT_TRUE(shows(text.scan_out(c.frame), screen_width, screen_height, [&](int x, int y) {
            const int dot = x - column * cell_width, line = y - row * cell_lines;
            if (dot < 0 || dot >= cell_width || line < 0 || line >= cell_lines) return Level::off;
            if (c.underline != Level::off && line == underline_line) return c.underline;
            return glyph_dot(code, line, dot) ? c.glyph : c.background;
        }));
    }
}

constexpr Level off = Level::off, lit = Level::normal, bright = Level::intense;

INSTANTIATE_TEST_SUITE_P(
    Classes, TextAttribute,
    testing::Values(
        AttributeCase{"blank_00h", 0x00, video_on_blinking, 0, off, off, off},
        AttributeCase{"blank_08h", 0x08, video_on_blinking, 0, off, off, off},
        AttributeCase{"blank_80h", 0x80, video_on_blinking, 0, off, off, off},
        AttributeCase{"blank_88h", 0x88, video_on_blinking, 0, off, off, off},
        AttributeCase{"blank_88h_blink_disabled", 0x88, video_on_steady, 0, off, off, off},
        AttributeCase{"normal_07h", 0x07, video_on_blinking, 0, lit, off, off},
        AttributeCase{"normal_04h", 0x04, video_on_blinking, 0, lit, off, off},
        AttributeCase{"intense_0Fh", 0x0F, video_on_blinking, 0, bright, off, off},
        AttributeCase{"underline_01h", 0x01, video_on_blinking, 0, lit, off, lit},
        AttributeCase{"intense_underline_09h", 0x09, video_on_blinking, 0, bright, off, bright},
        AttributeCase{"reverse_70h", 0x70, video_on_blinking, 0, off, lit, off},
        AttributeCase{"reverse_78h", 0x78, video_on_blinking, 0, off, lit, off},
        AttributeCase{"reverse_F0h_blink_enabled", 0xF0, video_on_blinking, 0, off, lit, off},
        // Hidden, the dark glyph gives way to the lit background: a solid cell.
        AttributeCase{"reverse_F0h_blink_enabled_frame_16_hidden", 0xF0, video_on_blinking, 16, lit, lit, off},
        AttributeCase{"intense_background_F0h_blink_disabled", 0xF0, video_on_steady, 0, off, bright, off},
        AttributeCase{"intense_background_F8h_blink_disabled", 0xF8, video_on_steady, 0, off, bright, off},
        AttributeCase{"blinking_87h_frame_0", 0x87, video_on_blinking, 0, lit, off, off},
        AttributeCase{"blinking_87h_frame_15", 0x87, video_on_blinking, 15, lit, off, off},
        AttributeCase{"blinking_87h_frame_16_hidden", 0x87, video_on_blinking, 16, off, off, off},
        AttributeCase{"blinking_87h_frame_31_hidden", 0x87, video_on_blinking, 31, off, off, off},
        AttributeCase{"blinking_87h_frame_32", 0x87, video_on_blinking, 32, lit, off, off},
        AttributeCase{"blinking_8Fh_frame_0", 0x8F, video_on_blinking, 0, bright, off, off},
        AttributeCase{"blinking_8Fh_frame_16_hidden", 0x8F, video_on_blinking, 16, off, off, off},
        AttributeCase{"blinking_underline_81h_frame_0", 0x81, video_on_blinking, 0, lit, off, lit},
        AttributeCase{"blinking_underline_81h_frame_16_hidden", 0x81, video_on_blinking, 16, off, off, off},
        AttributeCase{"steady_87h_blink_disabled_frame_16", 0x87, video_on_steady, 16, lit, off, off},
        AttributeCase{"steady_07h_blink_enabled_frame_16", 0x07, video_on_blinking, 16, lit, off, off}),
    case_name<AttributeCase>);

constexpr std::uint32_t cursor_lines(int first, int last)
{
    std::uint32_t lines = 0;
    for (int line = first; line <= last; ++line) lines |= 1u << line;
    return lines;
}

// The cursor on a cell showing 'A': the lines it covers, one bit each, at its
// level; the cell's other lines show the glyph and the rest of the cell at
// their levels.
struct CursorCase {
    const char* name;
    std::uint8_t attribute;
    std::uint8_t start_line, end_line;  // R10, R11
    std::uint64_t frame;
    std::uint32_t lines;
    Level level, glyph;
    Level background = Level::off;
    std::uint8_t mode_control = video_on_blinking;
};

void PrintTo(const CursorCase& c, std::ostream* out) { *out << c.name; }

class TextCursor : public testing::TestWithParam<CursorCase> {};

TEST_P(TextCursor, CoversItsLinesAtTheCellsLevelWhileShown)
{
    const CursorCase& c = GetParam();
    constexpr int row = 5, column = 10;
    TextCard text;
    text.set_mode_control(c.mode_control);
    text.put(row * columns + column, letter_a, c.attribute);
    text.set_cursor(row * columns + column);
    text.set_cursor_lines(c.start_line, c.end_line);
    EXPECT_TRUE(shows(text.scan_out(c.frame), screen_width, screen_height, [&](int x, int y) {
        const int dot = x - column * cell_width, line = y - row * cell_lines;
        if (dot < 0 || dot >= cell_width || line < 0 || line >= cell_lines) return Level::off;
        if ((c.lines >> line) & 1) return c.level;
        return glyph_dot(letter_a, line, dot) ? c.glyph : c.background;
    }));
}

constexpr std::uint32_t mode_07h_cursor = cursor_lines(11, 12);

INSTANTIATE_TEST_SUITE_P(
    LinesAndPhases, TextCursor,
    testing::Values(
        CursorCase{"mode_07h_frame_0", normal, 0x0B, 0x0C, 0, mode_07h_cursor, lit, lit},
        CursorCase{"mode_07h_frame_7", normal, 0x0B, 0x0C, 7, mode_07h_cursor, lit, lit},
        CursorCase{"mode_07h_frame_8_hidden", normal, 0x0B, 0x0C, 8, 0, lit, lit},
        CursorCase{"mode_07h_frame_15_hidden", normal, 0x0B, 0x0C, 15, 0, lit, lit},
        CursorCase{"mode_07h_frame_16", normal, 0x0B, 0x0C, 16, mode_07h_cursor, lit, lit},
        CursorCase{"whole_cell_0_to_13", normal, 0x00, 0x0D, 0, cursor_lines(0, 13), lit, lit},
        CursorCase{"one_line_13", normal, 0x0D, 0x0D, 0, cursor_lines(13, 13), lit, lit},
        CursorCase{"end_past_last_line_11_to_31", normal, 0x0B, 0x1F, 0, cursor_lines(11, 13), lit, lit},
        CursorCase{"split_12_to_2", normal, 0x0C, 0x02, 0, cursor_lines(0, 2) | cursor_lines(12, 13), lit, lit},
        CursorCase{"start_past_last_line_14_to_2", normal, 0x0E, 0x02, 0, 0, lit, lit},
        CursorCase{"start_past_last_line_14_to_15", normal, 0x0E, 0x0F, 0, 0, lit, lit},
        CursorCase{"start_past_last_line_31_to_31", normal, 0x1F, 0x1F, 0, 0, lit, lit},
        CursorCase{"turned_off_by_r10_bits_5_and_6", normal, 0x2B, 0x0C, 0, 0, lit, lit},
        CursorCase{"r10_blink_bits_10_still_shown", normal, 0x4B, 0x0C, 0, mode_07h_cursor, lit, lit},
        CursorCase{"intense_cell_0Fh", intense, 0x0B, 0x0C, 0, mode_07h_cursor, bright, bright},
        CursorCase{"blank_cell_00h", 0x00, 0x0B, 0x0C, 0, mode_07h_cursor, lit, off},
        CursorCase{"blank_intense_cell_08h", 0x08, 0x0B, 0x0C, 0, mode_07h_cursor, lit, off},
        CursorCase{"blank_blinking_cell_80h_frame_16", 0x80, 0x0B, 0x0C, 16, mode_07h_cursor, lit, off},
        CursorCase{"underline_cell_01h_on_the_underline", 0x01, 0x0B, 0x0C, 0, mode_07h_cursor, lit, lit},
        // Reverse: the cursor is the glyph's dark, a bar across the lit cell.
        CursorCase{"reverse_70h_dark_bar", 0x70, 0x0B, 0x0C, 0, mode_07h_cursor, off, off, lit},
        CursorCase{"reverse_78h_dark_bar", 0x78, 0x0B, 0x0C, 0, mode_07h_cursor, off, off, lit},
        CursorCase{"reverse_F0h_blink_enabled_dark_bar", 0xF0, 0x0B, 0x0C, 0, mode_07h_cursor, off, off, lit},
        // Hidden, the glyph gives way to the lit background; the cursor stays dark.
        CursorCase{"reverse_F0h_blink_enabled_frame_16_hidden", 0xF0, 0x0B, 0x0C, 16, mode_07h_cursor, off, lit, lit},
        CursorCase{"intense_background_F0h_blink_disabled_dark_bar", 0xF0, 0x0B, 0x0C, 0, mode_07h_cursor, off, off,
                   bright, video_on_steady},
        CursorCase{"intense_background_F8h_blink_disabled_dark_bar", 0xF8, 0x0B, 0x0C, 0, mode_07h_cursor, off, off,
                   bright, video_on_steady},
        // Blinking: the glyph hides for frames 16-31; the cursor keeps the glyph's level.
        CursorCase{"blinking_87h_frame_0", 0x87, 0x0B, 0x0C, 0, mode_07h_cursor, lit, lit},
        CursorCase{"blinking_87h_frame_16_hidden", 0x87, 0x0B, 0x0C, 16, mode_07h_cursor, lit, off},
        CursorCase{"blinking_8Fh_frame_0", 0x8F, 0x0B, 0x0C, 0, mode_07h_cursor, bright, bright},
        CursorCase{"blinking_8Fh_frame_16_hidden", 0x8F, 0x0B, 0x0C, 16, mode_07h_cursor, bright, off},
        CursorCase{"blinking_8Fh_frame_24_both_hidden", 0x8F, 0x0B, 0x0C, 24, 0, bright, off},
        CursorCase{"steady_8Fh_blink_disabled", 0x8F, 0x0B, 0x0C, 16, mode_07h_cursor, bright, bright, off,
                   video_on_steady}),
    case_name<CursorCase>);

TEST(TextScreen, VideoOffIsDark)
{
    TextCard text;
    for (std::uint32_t word = 0; word < text_words; ++word) text.put(word, full_block, 0x8F);
    text.set_cursor(0);
    ASSERT_FALSE(shows(text.scan_out(0), screen_width, screen_height, dark));
    for (const std::uint8_t mode_control : {video_off, std::uint8_t{0x01}, std::uint8_t{0x00}}) {
        SCOPED_TRACE(testing::Message() << "mode control " << std::hex << int(mode_control) << "h");
        text.set_mode_control(mode_control);
        EXPECT_TRUE(shows(text.scan_out(0), screen_width, screen_height, dark));
    }
}

TEST(TextScreen, StartAddressMovesTheScreenOverTextMemory)
{
    // Cell n shows word start + n of the 2048, and the cursor stays with its
    // address as the controller counts it, in 14 bits: here cell 1000's.
    constexpr int cursor_cell = 1000;
    for (const std::uint16_t start : {0x0000, 0x0001, 0x0050, 0x07F8, 0x0800, 0x2345, 0x3FFF}) {
        SCOPED_TRACE(testing::Message() << "start " << std::hex << start << "h");
        TextCard text;
        fill_with_pattern(text);
        text.set_start(start);
        text.set_cursor(static_cast<std::uint16_t>((start + cursor_cell) & 0x3FFF));
        const auto cell_at = [start](int n) { return pattern((start + static_cast<std::uint32_t>(n)) % text_words); };
        const Expected screen = plain_screen(columns, cell_lines, cell_at);
        EXPECT_TRUE(shows(text.scan_out(0), screen_width, screen_height, [&](int x, int y) {
            const int line = y % cell_lines;
            if (y / cell_lines * columns + x / cell_width == cursor_cell && (line == 11 || line == 12))
                return cell_at(cursor_cell).level;
            return screen(x, y);
        }));
    }
}

TEST(TextRegisters, NoCharactersOrNoRowsGiveAnEmptyPicture)
{
    for (const int reg : {machine::crtc::horizontal_displayed, machine::crtc::vertical_displayed}) {
        SCOPED_TRACE(testing::Message() << "R" << reg << " = 0");
        TextCard text;
        fill_with_pattern(text);
        text.set_cursor(0);
        ASSERT_EQ(text.scan_out(0).width, screen_width);
        text.set_register(reg, 0);
        const Picture& picture = text.scan_out(0);
        EXPECT_EQ(picture.width, reg == machine::crtc::horizontal_displayed ? 0 : screen_width);
        EXPECT_EQ(picture.height, reg == machine::crtc::vertical_displayed ? 0 : rows * cell_lines);
        EXPECT_TRUE(picture.bits.empty());
        EXPECT_TRUE(picture.intense.empty());
    }
}

TEST(TextRegisters, CellsTallerThanTheGlyphAreBlankBelowIt)
{
    constexpr int lines_per_row = 32;  // R9 = 31, the most it holds
    TextCard text;
    text.set_register(machine::crtc::max_scan_line, lines_per_row - 1);
    text.put(0, horizontal_line, intense);
    text.put(columns + 2, letter_a, normal);
    text.put(columns * rows - 1, vertical_line, normal);
    EXPECT_TRUE(shows(text.scan_out(0), screen_width, rows * lines_per_row,
                      plain_screen(columns, lines_per_row, [](int n) {
                          if (n == 0) return Glyph{horizontal_line, Level::intense};
                          if (n == columns + 2) return Glyph{letter_a, Level::normal};
                          if (n == columns * rows - 1) return Glyph{vertical_line, Level::normal};
                          return Glyph{};
                      })));
}

TEST(TextRegisters, TheLargestScreenWrapsOverTextMemory)
{
    // 255 characters by 127 rows of 32 lines from a start near the top of the
    // controller's addresses: 32,385 cells, each from word start + n of the
    // 2048. Frame 8 hides the cursor, which such a screen passes twice.
    constexpr int characters = 0xFF, displayed_rows = 0x7F, lines_per_row = 32;
    constexpr std::uint16_t start = 0x3FF0;
    TextCard text;
    fill_with_pattern(text);
    text.set_register(machine::crtc::horizontal_displayed, characters);
    text.set_register(machine::crtc::vertical_displayed, displayed_rows);
    text.set_register(machine::crtc::max_scan_line, lines_per_row - 1);
    text.set_start(start);
    EXPECT_TRUE(shows(text.scan_out(8), characters * cell_width, displayed_rows * lines_per_row,
                      plain_screen(characters, lines_per_row,
                                   [](int n) { return pattern((start + static_cast<std::uint32_t>(n)) % text_words); })));
}

}  // namespace
