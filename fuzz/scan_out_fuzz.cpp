// Drives the card's scan-out with arbitrary register values, mode control,
// configuration switch and memory, in either mode, at any frame number, and
// checks: no crash and no undefined behaviour (the sanitizers stop the run),
// a picture of the size the registers give, intense pixels only where pixels
// are lit, text cells that match the picture's size, and a graphics picture
// brought up to date in place that is the one scanned out afresh.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "machine/card.hpp"

namespace {

void check(bool condition, const char* what)
{
    if (condition) return;
    std::fprintf(stderr, "scan_out_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    static machine::Card card;
    card.write_port(card_port::config_switch, input.ConsumeIntegral<std::uint8_t>());
    card.write_port(card_port::mode_control, input.ConsumeIntegral<std::uint8_t>());
    for (int reg = 0; reg < machine::crtc::count; ++reg) {
        card.write_port(card_port::crtc_index, static_cast<std::uint8_t>(reg));
        card.write_port(card_port::crtc_data, input.ConsumeIntegral<std::uint8_t>());
    }
    const auto frame = input.ConsumeIntegral<std::uint64_t>();
    // The rest of the input lands in memory from a chosen offset, wrapping.
    auto at = input.ConsumeIntegral<std::uint16_t>();
    while (input.remaining_bytes() > 0) card.memory()[at++] = input.ConsumeIntegral<std::uint8_t>();

    machine::Picture picture;
    card.scan_out(picture, frame);
    const int dots = card.graphics() ? machine::Card::dots_per_graphics_character : machine::Card::dots_per_text_character;
    check(picture.width == card.crtc(machine::crtc::horizontal_displayed) * dots, "the picture's width is not R1's");
    check(picture.height == card.crtc(machine::crtc::vertical_displayed) * (card.crtc(machine::crtc::max_scan_line) + 1),
          "the picture's height is not R6 rows of R9 + 1 lines");
    for (std::size_t i = 0; i < picture.bits.size(); ++i)
        check((picture.intense[i] & ~picture.bits[i]) == 0, "an unlit pixel is intense");

    // Brought up to date in place after the memory changes, a graphics
    // picture is the scan-out afresh, and says which scan lines changed.
    if (card.graphics() && card.video_enabled() && !picture.bits.empty()) {
        machine::Picture updated = picture;
        for (std::uint32_t byte = frame % 997; byte < machine::Card::memory_size; byte += 997)
            card.memory()[byte] ^= 0x5A;
        std::vector<std::uint8_t> changed;
        check(card.update_graphics(updated, changed), "a graphics picture of the card's size is not updated");
        machine::Picture fresh;
        card.scan_out(fresh, frame);
        check(updated == fresh, "a graphics picture brought up to date is not the scan-out afresh");
        for (int y = 0; y < fresh.height; ++y) {
            const auto line = static_cast<std::ptrdiff_t>(y * fresh.stride);
            const auto bits = fresh.bits.begin() + line;
            const bool differs = !std::equal(bits, bits + fresh.stride, picture.bits.begin() + line);
            check((changed[static_cast<std::size_t>(y)] != 0) == differs, "a changed scan line is not one that differs");
        }
    }

    machine::TextScreen text;
    card.read_text(text, frame);
    check(text.cells.size() == static_cast<std::size_t>(text.columns * text.rows), "the text screen's cells do not fill it");
    check(text.cursor_row < text.rows && text.cursor_column < text.columns, "the cursor is off the text screen");
    return 0;
}
