// The address rule, the pixel cursor and the single-pixel operations: each
// locates first, then makes one byte access that leaves the byte's other
// seven pixels as they were.
#include <gtest/gtest.h>

#include <tuple>

#include "display/pixels.hpp"
#include "machine/machine.hpp"
#include "tests/support/harness.hpp"

namespace {

// Taken while the program starts, before any test has moved the cursor.
const auto cursor_at_start = std::make_tuple(pixel_x, pixel_offset, pixel_mask);

struct WorkedExample {
    std::int16_t x, y;
    std::uint16_t offset;
    std::uint8_t mask;
};

// The offset is (y mod 4) x 2000h + (y / 4) x 90 + x / 8, and the mask is 80h shifted right by x
// mod 8. For (100, 173): 2000h + 43 x 90 + 12 = 2F2Ah, and 80h >> 4 = 08h.
constexpr WorkedExample address_examples[] = {
    {0, 0, 0x0000, 0x80},   {1, 1, 0x2000, 0x40},     {0, 4, 0x005A, 0x80},
    {200, 40, 0x039D, 0x80}, {100, 173, 0x2F2A, 0x08}, {719, 347, 0x7E95, 0x01},
    {7, 0, 0x0000, 0x01},   {8, 0, 0x0001, 0x80},     {0, 1, 0x2000, 0x80},
    {0, 2, 0x4000, 0x80},   {0, 3, 0x6000, 0x80},     {10, 10, 0x40B5, 0x20},
};

TEST(PixelCursor, DescribesTheTopLeftPixelBeforeAnyOperation)
{
    // Compares the copy taken at startup, since tests that ran earlier may have moved the live
    // cursor.
    EXPECT_EQ(cursor_at_start, std::make_tuple(std::int16_t{0}, std::uint16_t{0}, std::uint8_t{0x80}));
}

TEST(PixelAddress, FollowsTheInterleavedLayoutAndTouchesNoPixel)
{
    test_support::TracedMachine pc;
    for (const auto& example : address_examples) {
        SCOPED_TRACE(testing::Message() << "(" << example.x << ", " << example.y << ")");
        EXPECT_EQ(pixel_address(example.x, example.y), example.offset);
        EXPECT_EQ(pixel_offset, example.offset);
        EXPECT_EQ(pixel_mask, example.mask);
        EXPECT_EQ(pixel_x, example.x);
    }
    // The trace records accesses to the frame buffer, so an empty one shows that the address was
    // worked out without any.
    EXPECT_TRUE(pc.events().empty());
}

TEST(PixelOperations, LeaveTheSameCursorAsPixelAddress)
{
    test_support::TracedMachine pc;
    // The unary plus turns each lambda into a plain function pointer; the list needs one common
    // type, and each lambda has its own.
    for (auto operation : {+[](std::int16_t x, std::int16_t y) { set_pixel(x, y); },
                           +[](std::int16_t x, std::int16_t y) { clear_pixel(x, y); },
                           +[](std::int16_t x, std::int16_t y) { test_pixel(x, y); }}) {
        // Puts the cursor elsewhere first, or an operation that left it alone would pass on the
        // position its predecessor set.
        pixel_address(0, 0);
        operation(100, 173);
        EXPECT_EQ(std::make_tuple(pixel_x, pixel_offset, pixel_mask),
                  std::make_tuple(std::int16_t{100}, std::uint16_t{0x2F2A}, std::uint8_t{0x08}));
    }
}

TEST(PixelOperations, MakeOneByteAccessEach)
{
    test_support::TracedMachine pc;
    set_pixel(200, 40);
    clear_pixel(200, 40);
    test_pixel(719, 347);
    // The clear is traced with the pixel's own mask, 80, not with the complement that is applied
    // to the byte.
    EXPECT_EQ(pc.events(), (std::vector<std::string>{"or 039d 80", "and 039d 80", "test 7e95 01"}));
}

TEST(PixelOperations, ChangeOnlyTheirOwnBitOfTheByte)
{
    test_support::TracedMachine pc;
    std::uint8_t* page = pc.card().memory() + machine::Card::page_size;
    for (int bit = 0; bit < 8; ++bit) {
        const auto x = static_cast<std::int16_t>(8 + bit);  // byte 1 of scan line 0
        // Starting from 00 and later from FF shows a change to any neighbouring bit. For bit 3 the
        // byte becomes 10h, then EFh.
        page[1] = 0x00;
        set_pixel(x, 0);
        EXPECT_EQ(page[1], 0x80 >> bit);
        EXPECT_EQ(test_pixel(x, 0), -1);
        page[1] = 0xFF;
        clear_pixel(x, 0);
        // The complement is computed as an int with its high bits set, so it must be cut to a byte
        // before it can match.
        EXPECT_EQ(page[1], static_cast<std::uint8_t>(~(0x80 >> bit)));
        EXPECT_EQ(test_pixel(x, 0), 0);
    }
}

TEST(TestPixel, ReadsMinusOneEvenWhereTheMaskIsTheLowBit)
{
    test_support::TracedMachine pc;
    // Each x is 7 modulo 8, giving mask 01h, where returning the masked bit itself would read 1
    // instead of -1.
    for (const std::int16_t x : {7, 15, 719}) {
        set_pixel(x, 100);
        EXPECT_EQ(test_pixel(x, 100), -1) << x;
        EXPECT_EQ(test_pixel(static_cast<std::int16_t>(x - 1), 100), 0) << x;
    }
}

TEST(LocatePixel, TakesCoordinatesAsUnsignedPatterns)
{
    test_support::TracedMachine pc;
    // y = -1 is FFFFh: bank 3, row 3FFFh, whose 16-bit product with 90 wraps.
    locate_pixel(0, -1);
    // 24,576 + 16,383 x 90 = 1,499,046, which leaves 57,254 after 22 wraps of 65,536.
    EXPECT_EQ(pixel_offset, static_cast<std::uint16_t>(0x6000 + 0x3FFF * 90));
    EXPECT_GE(pixel_offset, 57254);
    locate_pixel(-1, 0);
    // x = -1 is FFFFh: divided by 8 it gives 1FFFh, and the remainder 7 selects the lowest bit.
    EXPECT_EQ(pixel_offset, 0x1FFF);
    EXPECT_EQ(pixel_mask, 0x01);
}

}  // namespace
