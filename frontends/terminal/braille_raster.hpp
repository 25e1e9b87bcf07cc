#pragma once
// The card's picture shrunk into braille cells of 2 x 4 dots. With the usual
// terminal cell twice as tall as wide the dots are square, so the picture
// keeps the monitor's 4:3 shape. A dot is lit when any pixel it covers is
// lit, so one-pixel lines stay visible however far the picture shrinks.
#include <cstdint>
#include <vector>

#include "machine/picture.hpp"

namespace frontends {

inline constexpr char32_t braille_blank = U'\u2800';

class BrailleRaster {
public:
    // Sizes the raster for a picture of the given size in at most `columns` x
    // `rows` cells, shown `across` wide for `down` high (the monitor's 4:3
    // unless told); never more dots than the picture has pixels.
    void fit(int columns, int rows, int picture_width, int picture_height, int across = 4, int down = 3);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int dots_wide() const { return dots_wide_; }
    int dots_high() const { return dots_high_; }

    // One dot pattern per cell, row by row: bit n is braille dot n + 1.
    const std::vector<std::uint8_t>& render(const machine::Picture& picture);
    // The row of cells that picture row `y` shows in.
    int cell_row_of(int y) const { return dot_row_of_y_[static_cast<std::size_t>(y)] / 4; }
    // The column of cells that picture column `x` shows in.
    int cell_column_of(int x) const { return cell_of_x_[static_cast<std::size_t>(x)]; }

private:
    int columns_ = 0, rows_ = 0, dots_wide_ = 0, dots_high_ = 0;
    std::vector<int> cell_of_x_;       // each picture column's cell column
    std::vector<std::uint8_t> bit_of_x_[4];  // its dot bit, by dot row in the cell
    std::vector<int> dot_row_of_y_;    // each picture row's dot row
    std::vector<std::uint8_t> cells_;
};

}  // namespace frontends
