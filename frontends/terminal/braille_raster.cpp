#include "frontends/terminal/braille_raster.hpp"

#include <algorithm>

namespace frontends {

namespace {

// Braille dot bits by (column, row) in the cell: dots 1-3 and 7 down the
// left, 4-6 and 8 down the right.
constexpr std::uint8_t dot_bits[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

}  // namespace

void BrailleRaster::fit(int columns, int rows, int picture_width, int picture_height, int across, int down)
{
    if (picture_width <= 0 || picture_height <= 0) {  // odd registers: nothing on the screen
        dots_wide_ = dots_high_ = columns_ = rows_ = 0;
        cells_.clear();
        return;
    }
    // The monitor shows any picture the card sends as 4:3, in at most as many
    // dots as the picture has pixels each way.
    dots_wide_ = std::max(1, std::min({2 * std::max(columns, 1), 4 * std::max(rows, 1) * across / down, picture_width,
                                       picture_height * across / down}));
    dots_high_ = std::clamp(dots_wide_ * down / across, 1, picture_height);
    columns_ = (dots_wide_ + 1) / 2;
    rows_ = (dots_high_ + 3) / 4;

    cell_of_x_.resize(static_cast<std::size_t>(picture_width));
    for (auto& bits : bit_of_x_) bits.resize(static_cast<std::size_t>(picture_width));
    for (int x = 0; x < picture_width; ++x) {
        const int dot_x = static_cast<int>(static_cast<long>(x) * dots_wide_ / picture_width);
        cell_of_x_[static_cast<std::size_t>(x)] = dot_x / 2;
        for (int dot_y = 0; dot_y < 4; ++dot_y) bit_of_x_[dot_y][static_cast<std::size_t>(x)] = dot_bits[dot_x % 2][dot_y];
    }
    dot_row_of_y_.resize(static_cast<std::size_t>(picture_height));
    for (int y = 0; y < picture_height; ++y)
        dot_row_of_y_[static_cast<std::size_t>(y)] = static_cast<int>(static_cast<long>(y) * dots_high_ / picture_height);
    cells_.assign(static_cast<std::size_t>(columns_ * rows_), 0);
}

const std::vector<std::uint8_t>& BrailleRaster::render(const machine::Picture& picture)
{
    std::fill(cells_.begin(), cells_.end(), 0);
    if (cells_.empty()) return cells_;
    for (int y = 0; y < picture.height; ++y) {
        const int dot_y = dot_row_of_y_[static_cast<std::size_t>(y)];
        std::uint8_t* cell_row = cells_.data() + static_cast<std::size_t>(dot_y / 4 * columns_);
        const std::vector<std::uint8_t>& bit_of_x = bit_of_x_[dot_y % 4];
        const std::uint8_t* bytes = picture.bits.data() + static_cast<std::size_t>(y * picture.stride);
        for (int byte = 0; byte < picture.stride; ++byte) {
            if (bytes[byte] == 0) continue;  // most of the screen is dark
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                if (x >= picture.width || !(bytes[byte] & (0x80 >> bit))) continue;
                cell_row[cell_of_x_[static_cast<std::size_t>(x)]] |= bit_of_x[static_cast<std::size_t>(x)];
            }
        }
    }
    return cells_;
}

}  // namespace frontends
