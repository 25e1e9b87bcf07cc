// The bank view shows the card's 64 KiB as they lie: dot (x, y) is bit
// 7 - x mod 8 of the byte at 8 KiB x (y div 92) + 90 x (y mod 92) + x div 8,
// the 92nd row of a bank holding only its last 2 bytes and dark past them;
// nothing is intense. So a pixel the program sets on the graphics screen at
// (x, y) shows in bank 4 + y mod 4 (page 1's), row y div 4, dot x: page 1 is
// four quarter-height copies of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "display/modes.hpp"
#include "display/pixels.hpp"
#include "machine/bank_view.hpp"
#include "machine/card.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/reference.hpp"

namespace {

constexpr int rows_per_bank = 92, bytes_per_row = 90;
constexpr std::uint32_t bank_bytes = 0x2000;

// The dot as the layout above says, read straight from `memory`.
bool expected_dot(const std::vector<std::uint8_t>& memory, int x, int y)
{
    const int row = y % rows_per_bank;
    if (row == rows_per_bank - 1 && x >= 16) return false;  // past the bank's last 2 bytes
    const std::uint32_t address = bank_bytes * static_cast<std::uint32_t>(y / rows_per_bank) +
                                  static_cast<std::uint32_t>(bytes_per_row * row + x / 8);
    return (memory[address] >> (7 - x % 8) & 1) != 0;
}

// The first dot that differs from `memory`, or none.
testing::AssertionResult shows_memory(const machine::Picture& view, const std::vector<std::uint8_t>& memory)
{
    if (view.width != 720 || view.height != 736)
        return testing::AssertionFailure() << "the view is " << view.width << " x " << view.height;
    if (std::any_of(view.intense.begin(), view.intense.end(), [](std::uint8_t b) { return b != 0; }))
        return testing::AssertionFailure() << "an intense dot";
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            if (view.lit(x, y) != expected_dot(memory, x, y))
                return testing::AssertionFailure() << "dot (" << x << "," << y << ") is " << (view.lit(x, y) ? "lit" : "dark");
    return testing::AssertionSuccess();
}

TEST(BankView, ShowsEveryBitOfTheCardsMemoryWhereItLies)
{
    std::mt19937 random(17);
    std::vector<std::uint8_t> memory(machine::Card::memory_size);
    machine::Picture view;
    // Random bytes, then all ones (the dark end of the banks' last rows must
    // stay dark), then a view drawn again over a dirty one of the same size.
    for (const int fill : {-1, 0xFF, -1}) {
        SCOPED_TRACE(testing::Message() << "fill " << fill);
        for (std::uint8_t& byte : memory) byte = static_cast<std::uint8_t>(fill < 0 ? random() : static_cast<unsigned>(fill));
        machine::draw_bank_view(memory, view);
        EXPECT_TRUE(shows_memory(view, memory));
    }
}

TEST(BankView, PlacesEachByteAtItsRowAndDot)
{
    struct Place {
        std::uint32_t address;
        int x, y;
    };
    for (const Place p : {Place{0x0000, 0, 0}, Place{0x0059, 712, 0}, Place{0x005A, 0, 1}, Place{0x1FFD, 712, 90},
                          Place{0x1FFE, 0, 91}, Place{0x1FFF, 8, 91}, Place{0x2000, 0, 92}, Place{0x8000, 0, 368},
                          Place{0x8000 + 3 * 0x2000 + 86 * 90 + 89, 712, 7 * 92 + 86}, Place{0xFFFF, 8, 735}}) {
        SCOPED_TRACE(testing::Message() << std::hex << p.address << "h");
        EXPECT_EQ(machine::bank_view_place(p.address), (machine::BankViewPlace{p.x, p.y}));
        // The byte alone in memory lights its own 8 dots there and nothing else.
        std::vector<std::uint8_t> memory(machine::Card::memory_size);
        memory[p.address] = 0xFF;
        machine::Picture view;
        machine::draw_bank_view(memory, view);
        EXPECT_TRUE(shows_memory(view, memory));
        for (int dot = 0; dot < 8; ++dot) EXPECT_TRUE(view.lit(p.x + dot, p.y)) << "dot " << dot;
    }
}

TEST(BankView, PageOneHoldsFourQuarterHeightCopiesOfThePicture)
{
    test_support::TracedMachine pc;
    graphics_mode();
    const test_support::Point pixels[] = {{0, 0}, {719, 347}, {100, 173}, {9, 6}, {360, 1}, {361, 2}, {362, 3}};
    for (const auto& p : pixels) set_pixel(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y));
    machine::Picture view;
    machine::draw_bank_view({pc.card().memory(), machine::Card::memory_size}, view);
    std::size_t lit = 0;
    for (int y = 4 * rows_per_bank; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) lit += view.lit(x, y);
    EXPECT_EQ(lit, std::size(pixels));
    for (const auto& p : pixels)
        EXPECT_TRUE(view.lit(p.x, (4 + p.y % 4) * rows_per_bank + p.y / 4)) << p.x << "," << p.y;
}

}  // namespace
