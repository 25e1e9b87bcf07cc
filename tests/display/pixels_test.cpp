// The address rule, the pixel cursor and the single-pixel operations.
#include <gtest/gtest.h>

#include "display/pixels.hpp"
#include "machine/machine.hpp"

namespace {

struct worked_example {
    std::int16_t x, y;
    std::uint16_t offset;
    std::uint8_t mask;
};

constexpr worked_example address_examples[] = {
    {0, 0, 0x0000, 0x80},   {1, 1, 0x2000, 0x40},     {0, 4, 0x005A, 0x80},
    {200, 40, 0x039D, 0x80}, {100, 173, 0x2F2A, 0x08}, {719, 347, 0x7E95, 0x01},
    {7, 0, 0x0000, 0x01},   {8, 0, 0x0001, 0x80},     {0, 2, 0x4000, 0x80}, {0, 3, 0x6000, 0x80},
};

TEST(PixelAddress, FollowsTheInterleavedLayout)
{
    machine::Machine pc(machine::Speed::pc, machine::Pacing::fast);
    for (const auto& example : address_examples) {
        EXPECT_EQ(pixel_address(example.x, example.y), example.offset) << example.x << "," << example.y;
        EXPECT_EQ(pixel_offset, example.offset);
        EXPECT_EQ(pixel_mask, example.mask);
        EXPECT_EQ(pixel_x, example.x);
    }
}

}  // namespace
