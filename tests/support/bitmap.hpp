#pragma once
// A plain picture of page 1, 720 x 348 pixels addressed by coordinate, and
// the way back from a trace's frame-buffer events to the pixels they change,
// so that a trace can be replayed onto a picture and set beside a model.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/reference.hpp"

namespace test_support {

class Bitmap {
public:
    Bitmap() : pixels_(screen_width * screen_height, 0) {}
    bool operator==(const Bitmap&) const = default;

    bool lit(int x, int y) const { return pixels_[index(x, y)] != 0; }
    void set(int x, int y) { pixels_[index(x, y)] = 1; }
    void clear(int x, int y) { pixels_[index(x, y)] = 0; }
    void clear_all();
    std::size_t lit_count() const;

private:
    static std::size_t index(int x, int y) { return static_cast<std::size_t>(y * screen_width + x); }
    std::vector<std::uint8_t> pixels_;
};

// Applies one trace event to a picture: "or" lights, "and" darkens, "zero"
// darkens every pixel of the bytes it stores over; other events, and bytes
// that no pixel of the screen lies in, leave the picture alone.
void apply_event(Bitmap& picture, const std::string& event);

// The first pixel, row after row, where two pictures differ, and how many do.
std::optional<Point> first_difference(const Bitmap& a, const Bitmap& b);
std::size_t difference_count(const Bitmap& a, const Bitmap& b);

// The 32,768 bytes of page 1 that show a picture; the bytes behind each
// bank's shown rows are zero.
std::vector<std::uint8_t> page_bytes(const Bitmap& picture);

}  // namespace test_support
