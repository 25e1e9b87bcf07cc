/*
 * Lays the card's memory out as a one-level picture and maps an address to its dot there. Both
 * functions share the constants below, so a byte is drawn where bank_view_place says it is.
 */
#include "machine/bank_view.hpp"

#include <algorithm>
#include <cstring>

#include "machine/card.hpp"

namespace machine {

namespace {

constexpr std::uint32_t bank_size = 0x2000;
constexpr int banks = static_cast<int>(Card::memory_size / bank_size);
constexpr int whole_rows = static_cast<int>(bank_size) / bank_view_bytes_per_row;
constexpr int last_row_bytes = static_cast<int>(bank_size) % bank_view_bytes_per_row;
static_assert(whole_rows + 1 == bank_view_rows_per_bank && banks * bank_view_rows_per_bank == bank_view_height);

}  // namespace

BankViewPlace bank_view_place(std::uint32_t address)
{
    // Address 3FFFh is bank 1, byte 8191 within it: 8191 % 90 = 1 gives x 8, and 92 + 8191 / 90 =
    // 183 gives y.
    const int bank = static_cast<int>(address / bank_size), within = static_cast<int>(address % bank_size);
    return {8 * (within % bank_view_bytes_per_row), bank * bank_view_rows_per_bank + within / bank_view_bytes_per_row};
}

void draw_bank_view(std::span<const std::uint8_t> memory, Picture& view)
{
    if (view.width != bank_view_width || view.height != bank_view_height) view.resize(bank_view_width, bank_view_height);
    const auto row_bytes = static_cast<std::size_t>(bank_view_bytes_per_row);
    std::uint8_t* out = view.bits.data();
    for (int bank = 0; bank < banks; ++bank) {
        // Nothing checks the span's length, so it must hold all eight banks.
        const std::uint8_t* in = memory.data() + static_cast<std::size_t>(bank) * bank_size;
        for (int row = 0; row < whole_rows; ++row, in += row_bytes, out += row_bytes) std::memcpy(out, in, row_bytes);
        std::memcpy(out, in, last_row_bytes);
        // A reused view still holds old dots, so the row's other 88 bytes are cleared.
        std::fill(out + last_row_bytes, out + row_bytes, std::uint8_t{0});
        out += row_bytes;
    }
}

}  // namespace machine
