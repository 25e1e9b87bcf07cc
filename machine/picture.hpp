#pragma once
// A picture as the card sends it to the monitor: one bit a pixel, rows of
// `stride` bytes, the leftmost pixel in the most significant bit. A lit pixel
// glows at the normal level, or at the intense level where its bit in
// `intense` is set too; graphics mode has only the normal level.
#include <cstdint>
#include <vector>

namespace machine {

// How brightly a pixel glows.
enum class Level : std::uint8_t { off, normal, intense };

struct Picture {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> bits;
    std::vector<std::uint8_t> intense;  // the same layout; set only where `bits` is

    void resize(int new_width, int new_height)
    {
        width = new_width;
        height = new_height;
        stride = (new_width + 7) / 8;
        bits.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
        intense.assign(bits.size(), 0);
    }

    bool lit(int x, int y) const
    {
        return (bits[static_cast<std::size_t>(y * stride + x / 8)] & (0x80 >> (x % 8))) != 0;
    }

    bool bright(int x, int y) const
    {
        return (intense[static_cast<std::size_t>(y * stride + x / 8)] & (0x80 >> (x % 8))) != 0;
    }

    void put(int x, int y, Level level)
    {
        const auto index = static_cast<std::size_t>(y * stride + x / 8);
        const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        bits[index] = level != Level::off ? bits[index] | bit : bits[index] & ~bit;
        intense[index] = level == Level::intense ? intense[index] | bit : intense[index] & ~bit;
    }

    bool operator==(const Picture&) const = default;
};

}  // namespace machine
