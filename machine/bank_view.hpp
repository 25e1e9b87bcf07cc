#pragma once
// The bank view: the card's 64 KiB as it lies in memory, each dot lit where
// its bit is set. 90 bytes a row, the most significant bit leftmost, as in
// the picture's rows; each 8 KiB bank 92 rows, 91 whole ones and a last
// holding the bank's final 2 bytes, dark past them; the eight banks top to
// bottom from 0000h. So page 1 shows as four quarter-height copies of the
// graphics picture, a bank each, and page 0 holds the text screen's
// characters and attributes.
#include <cstdint>
#include <span>

#include "machine/picture.hpp"

namespace machine {

inline constexpr int bank_view_bytes_per_row = 90;  // a graphics scan line's
inline constexpr int bank_view_rows_per_bank = 92;  // 8,192 bytes: 91 rows of 90, and 2 bytes
inline constexpr int bank_view_width = 8 * bank_view_bytes_per_row;
inline constexpr int bank_view_height = 8 * bank_view_rows_per_bank;

// Where a byte of the card's memory shows: its row, and the dot of its most
// significant bit (the next 7 dots to its right are its other bits).
struct BankViewPlace {
    int x = 0;
    int y = 0;
    bool operator==(const BankViewPlace&) const = default;
};
BankViewPlace bank_view_place(std::uint32_t address);

// The card's `memory` (its 64 KiB) into `view`, sized 720 x 736; the buffers
// are used again when they have that size. One level: nothing is intense.
void draw_bank_view(std::span<const std::uint8_t> memory, Picture& view);

}  // namespace machine
