/*
 * Replays trace events onto a picture, compares pictures and packs one into the card's byte
 * layout. Events name byte offsets, which byte_position turns into coordinates, while page_bytes
 * goes the other way through offset_of and mask_of. Both directions must agree on four interleaved
 * banks of 90-byte rows.
 */
#include "tests/support/bitmap.hpp"

#include <algorithm>
#include <cstdio>

namespace test_support {

namespace {

constexpr int bank_size = 0x2000;
constexpr int bytes_per_row = 90;
constexpr int page_size = 4 * bank_size;

// The scan line and first column of a byte of page 1, if it is shown.
std::optional<Point> byte_position(int offset)
{
    if (offset < 0 || offset >= page_size) return std::nullopt;
    // Offset 0x205c is 92 bytes into bank 1: row 1, byte 2, so the point is x 16, y 5.
    const int bank = offset / bank_size, row = offset % bank_size / bytes_per_row;
    // Each bank shows 87 rows, or 7830 of its 8192 bytes; the rest have no position.
    if (row >= screen_height / 4) return std::nullopt;
    return Point{8 * (offset % bank_size % bytes_per_row), 4 * row + bank};
}

}  // namespace

void Bitmap::clear_all() { std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0}); }

std::size_t Bitmap::lit_count() const
{
    return static_cast<std::size_t>(std::count(pixels_.begin(), pixels_.end(), std::uint8_t{1}));
}

void apply_event(Bitmap& picture, const std::string& event)
{
    char kind[8];
    unsigned first = 0, second = 0;
    // The width 7 leaves room in kind for the terminating null.
    if (std::sscanf(event.c_str(), "%7s %x %x", kind, &first, &second) != 3) return;
    const std::string name = kind;
    if (name == "or" || name == "and") {
        const auto byte = byte_position(static_cast<int>(first));
        if (!byte) return;
        for (int x = byte->x; x < byte->x + 8; ++x) {
            // The operand selects the pixels for both kinds: "and 0000 81" darkens x 0 and 7 and
            // leaves the six between.
            if ((second & static_cast<unsigned>(mask_of(x))) == 0) continue;
            if (name == "or") picture.set(x, byte->y);
            else picture.clear(x, byte->y);
        }
    } else if (name == "zero") {
        // The count is in two-byte words, so a count of 2 at offset 0 clears bytes 0 to 3, x 0 to
        // 31.
        for (unsigned offset = first; offset < first + 2 * second; ++offset)
            if (const auto byte = byte_position(static_cast<int>(offset)))
                for (int x = byte->x; x < byte->x + 8; ++x) picture.clear(x, byte->y);
    }
}

std::optional<Point> first_difference(const Bitmap& a, const Bitmap& b)
{
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x)
            if (a.lit(x, y) != b.lit(x, y)) return Point{x, y};
    return std::nullopt;
}

std::size_t difference_count(const Bitmap& a, const Bitmap& b)
{
    std::size_t count = 0;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) count += a.lit(x, y) != b.lit(x, y) ? 1 : 0;
    return count;
}

std::vector<std::uint8_t> page_bytes(const Bitmap& picture)
{
    std::vector<std::uint8_t> bytes(page_size, 0);
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x)
            if (picture.lit(x, y))
                bytes[static_cast<std::size_t>(offset_of(x, y))] |= static_cast<std::uint8_t>(mask_of(x));
    return bytes;
}

}  // namespace test_support
