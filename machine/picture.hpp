#pragma once
// A picture as the card sends it to the monitor: one bit a pixel, rows of
// `stride` bytes, the leftmost pixel in the most significant bit.
#include <cstdint>
#include <vector>

namespace machine {

struct Picture {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> bits;

    void resize(int new_width, int new_height)
    {
        width = new_width;
        height = new_height;
        stride = (new_width + 7) / 8;
        bits.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
    }

    bool lit(int x, int y) const
    {
        return (bits[static_cast<std::size_t>(y * stride + x / 8)] & (0x80 >> (x % 8))) != 0;
    }

    bool operator==(const Picture&) const = default;
};

}  // namespace machine
