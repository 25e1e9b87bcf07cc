// The BIOS teletype and the report it leaves on the text screen: printable
// characters are written over a cell's character only and move the cursor on,
// wrapping at column 80; CR, LF and BS only move it, BEL only counts a bell;
// a line feed on row 24 scrolls the screen up a row, the new bottom row spaces
// in the attribute under the cursor; the controller's cursor registers follow
// every move. After a whole run, the top of the screen shows the report line
// for line as the host's console received it, and the cursor waits below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "driver/program.hpp"
#include "driver/run.hpp"
#include "frontends/headless/scripted_user.hpp"
#include "machine/bios.hpp"
#include "machine/card.hpp"
#include "machine/machine.hpp"

namespace {

using machine::Bios;
using Cursor = Bios::Cursor;

constexpr int columns = Bios::columns, rows = Bios::rows;
constexpr std::size_t text_bytes = 2 * 2048;  // the words the mode set fills
constexpr std::uint8_t space = 0x20, normal = 0x07;

// Text memory as a test expects it: every word 0720h, as the mode set leaves it.
struct TextImage {
    std::vector<std::uint8_t> bytes = blank();

    static std::vector<std::uint8_t> blank()
    {
        std::vector<std::uint8_t> words(text_bytes);
        for (std::size_t cell = 0; cell < text_bytes / 2; ++cell) {
            words[2 * cell] = space;
            words[2 * cell + 1] = normal;
        }
        return words;
    }
    std::uint8_t& character(int row, int column) { return bytes[2 * static_cast<std::size_t>(row * columns + column)]; }
    std::uint8_t& attribute(int row, int column) { return bytes[2 * static_cast<std::size_t>(row * columns + column) + 1]; }
};

// The first cell where the card's text memory differs from `expected`, or
// nothing when none does.
std::string first_difference(const TextImage& expected, const machine::Card& card)
{
    for (std::size_t cell = 0; cell < text_bytes / 2; ++cell) {
        const std::uint8_t* have = card.memory() + 2 * cell;
        const std::uint8_t* want = expected.bytes.data() + 2 * cell;
        if (have[0] != want[0] || have[1] != want[1]) {
            char text[96];
            std::snprintf(text, sizeof text, "row %zu column %zu holds %02X/%02X, not %02X/%02X", cell / columns,
                          cell % columns, have[0], have[1], want[0], want[1]);
            return text;
        }
    }
    return {};
}

void copy_to_card(const TextImage& image, machine::Card& card)
{
    std::copy(image.bytes.begin(), image.bytes.end(), card.memory());
}

// The word address the controller's registers 14 and 15 hold.
int cursor_address(const machine::Card& card)
{
    return card.crtc(machine::crtc::cursor_address_high) << 8 | card.crtc(machine::crtc::cursor_address_low);
}

int address_of(Cursor cursor) { return cursor.row * columns + cursor.column; }

std::string where(Cursor cursor) { return "row " + std::to_string(cursor.row) + " column " + std::to_string(cursor.column); }

// A card with the monochrome text mode just set.
struct TextScreen {
    machine::Card card;
    Bios bios{card};
    TextScreen() { bios.set_video_mode(Bios::monochrome_text_mode); }

    void type(std::string_view text)
    {
        for (const char character : text) bios.teletype(static_cast<std::uint8_t>(character));
    }
};

// The teletype from a cursor on a screen of blanks whose cell under the
// cursor has attribute 70h: what it writes, where the cursor ends.
struct Written {
    int row, column;
    char character;
};

struct TeletypeCase {
    const char* name;
    Cursor start;
    std::string_view text;
    Cursor end;
    std::vector<Written> written;
    std::uint64_t bells = 0;
};

void PrintTo(const TeletypeCase& test, std::ostream* out) { *out << test.name; }

class Teletype : public testing::TestWithParam<TeletypeCase> {};

constexpr std::uint8_t marked = 0x70;

TEST_P(Teletype, WritesCharactersOnlyAndMovesTheCursor)
{
    const TeletypeCase& test = GetParam();
    TextScreen screen;
    TextImage expected;
    expected.attribute(test.start.row, test.start.column) = marked;
    copy_to_card(expected, screen.card);
    screen.bios.set_cursor(Bios::shown_page, test.start.row, test.start.column);

    screen.type(test.text);

    for (const Written& cell : test.written) expected.character(cell.row, cell.column) = static_cast<std::uint8_t>(cell.character);
    EXPECT_EQ(first_difference(expected, screen.card), "");
    EXPECT_EQ(where(screen.bios.cursor(Bios::shown_page)), where(test.end));
    EXPECT_EQ(cursor_address(screen.card), address_of(test.end)) << "registers 14 and 15";
    EXPECT_EQ(screen.bios.bells(), test.bells);
}

INSTANTIATE_TEST_SUITE_P(
    Bios, Teletype,
    testing::Values(
        TeletypeCase{"printable_keeps_the_attribute", {3, 10}, "Hi", {3, 12}, {{3, 10, 'H'}, {3, 11, 'i'}}},
        TeletypeCase{"carriage_return_to_column_0", {3, 10}, "\r", {3, 0}, {}},
        TeletypeCase{"line_feed_keeps_the_column", {3, 10}, "\n", {4, 10}, {}},
        TeletypeCase{"line_feed_onto_row_24_without_scrolling", {23, 10}, "\n", {24, 10}, {}},
        TeletypeCase{"carriage_return_line_feed_after_text", {3, 10}, "ok\r\n", {4, 0}, {{3, 10, 'o'}, {3, 11, 'k'}}},
        TeletypeCase{"backspace_at_column_5", {7, 5}, "\b", {7, 4}, {}},
        TeletypeCase{"backspace_at_column_0_stays", {7, 0}, "\b", {7, 0}, {}},
        TeletypeCase{"backspace_erases_nothing", {7, 5}, "ab\b\b", {7, 5}, {{7, 5, 'a'}, {7, 6, 'b'}}},
        TeletypeCase{"backspace_then_overwrite", {7, 5}, "ab\bc", {7, 7}, {{7, 5, 'a'}, {7, 6, 'c'}}},
        TeletypeCase{"bell_writes_nothing_and_stays", {3, 10}, "\a", {3, 10}, {}, 1},
        TeletypeCase{"bells_between_characters", {3, 79}, "\ax\a", {4, 0}, {{3, 79, 'x'}}, 2},
        TeletypeCase{"wrap_past_column_79", {3, 78}, "xyz", {4, 1}, {{3, 78, 'x'}, {3, 79, 'y'}, {4, 0, 'z'}}},
        TeletypeCase{"wrap_then_carriage_return", {3, 79}, "x\r", {4, 0}, {{3, 79, 'x'}}}),
    [](const testing::TestParamInfo<TeletypeCase>& test) { return std::string(test.param.name); });

TEST(BiosTeletype, SetsTheCursorRegistersToTheWordAddress)
{
    TextScreen screen;
    screen.bios.set_cursor(Bios::shown_page, 12, 38);
    screen.type("ab");  // row 12 column 40: word 1000, 03E8h
    EXPECT_EQ(screen.card.crtc(machine::crtc::cursor_address_high), 0x03);
    EXPECT_EQ(screen.card.crtc(machine::crtc::cursor_address_low), 0xE8);
    screen.type("\r\n\n");  // row 14 column 0: word 1120, 0460h
    EXPECT_EQ(screen.card.crtc(machine::crtc::cursor_address_high), 0x04);
    EXPECT_EQ(screen.card.crtc(machine::crtc::cursor_address_low), 0x60);
}

// Scrolling: every row of the screen distinct, the cell the cursor is on when
// the scroll comes given attribute 0Fh, and the cursor left on row 24.
struct ScrollCase {
    const char* name;
    int start_column;
    std::string_view text;
    int scrolls;
    int end_column;
    std::vector<Written> written;  // where the characters fall before the screen moves
};

void PrintTo(const ScrollCase& test, std::ostream* out) { *out << test.name; }

class TeletypeScroll : public testing::TestWithParam<ScrollCase> {};

constexpr std::uint8_t bright = 0x0F;

TEST_P(TeletypeScroll, MovesRowsUpAndBlanksTheBottomInTheAttributeUnderTheCursor)
{
    const ScrollCase& test = GetParam();
    TextScreen screen;
    TextImage before;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            before.character(row, column) = static_cast<std::uint8_t>('0' + row);
            before.attribute(row, column) = static_cast<std::uint8_t>(0x40 + row);
        }
    }
    before.attribute(rows - 1, test.end_column) = bright;
    copy_to_card(before, screen.card);
    screen.bios.set_cursor(Bios::shown_page, rows - 1, static_cast<std::uint8_t>(test.start_column));

    screen.type(test.text);

    for (const Written& cell : test.written) before.character(cell.row, cell.column) = static_cast<std::uint8_t>(cell.character);
    TextImage expected = before;  // the words past row 24 stay as they are
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const bool moved = row + test.scrolls < rows;
            expected.character(row, column) = moved ? before.character(row + test.scrolls, column) : space;
            expected.attribute(row, column) = moved ? before.attribute(row + test.scrolls, column) : bright;
        }
    }
    EXPECT_EQ(first_difference(expected, screen.card), "");
    const Cursor end{static_cast<std::uint8_t>(rows - 1), static_cast<std::uint8_t>(test.end_column)};
    EXPECT_EQ(where(screen.bios.cursor(Bios::shown_page)), where(end));
    EXPECT_EQ(cursor_address(screen.card), address_of(end)) << "registers 14 and 15";
}

INSTANTIATE_TEST_SUITE_P(
    Bios, TeletypeScroll,
    testing::Values(ScrollCase{"line_feed_on_row_24", 30, "\n", 1, 30, {}},
                    ScrollCase{"three_line_feeds_on_row_24", 30, "\n\n\n", 3, 30, {}},
                    ScrollCase{"wrap_past_the_last_cell", 78, "yz", 1, 0, {{24, 78, 'y'}, {24, 79, 'z'}}},
                    ScrollCase{"carriage_return_line_feed_after_text", 5, "end\r\n", 1, 0,
                               {{24, 5, 'e'}, {24, 6, 'n'}, {24, 7, 'd'}}}),
    [](const testing::TestParamInfo<ScrollCase>& test) { return std::string(test.param.name); });

// A whole run: the screen shows what the host's console received, line for line.
TEST(Report, IsOnTheTextScreenAsTheConsoleReceivedIt)
{
    machine::Machine pc(machine::Speed::pc, machine::Pacing::fast, load_program);
    std::string console;
    pc.set_console([&console](std::string_view text) { console += text; });
    frontends::ScriptedUser user(0);
    pc.add_key_source(&user);
    run_demonstration();
    pc.remove_key_source(&user);

    std::vector<std::string> lines{""};
    for (const char character : console) {
        if (character == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += character;
        }
    }
    // Eleven line ends: the last line is the empty one the cursor waits on.
    ASSERT_EQ(lines.size(), 12u) << console;
    ASSERT_EQ(lines.back(), "");

    TextImage expected;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        ASSERT_LT(lines[row].size(), static_cast<std::size_t>(columns)) << "line " << row << " would wrap";
        for (std::size_t column = 0; column < lines[row].size(); ++column) {
            expected.character(static_cast<int>(row), static_cast<int>(column)) = static_cast<std::uint8_t>(lines[row][column]);
        }
    }
    EXPECT_EQ(first_difference(expected, pc.card()), "");
    EXPECT_NE(lines[0], "") << "the first line is on the screen, not blank";
    const Cursor end{11, 0};
    EXPECT_EQ(where(pc.bios().cursor(Bios::shown_page)), where(end));
    EXPECT_EQ(cursor_address(pc.card()), address_of(end)) << "registers 14 and 15";
    EXPECT_EQ(pc.bios().bells(), 0u);
}

}  // namespace
