#pragma once
// What the PC offers the demonstration, and nothing more. This and the
// card's port numbers beside it are the only headers of the PC that the
// system includes; the calls on the pixel path are inline (seam/detail/).
#include <cstdint>

namespace pc {

// Processor work between accesses that takes noticeable time; the machine's
// speed model prices each kind.
enum class Work : std::uint8_t {
    locate_pixel,  // a pixel's address: shifts, masks and the multiply by 90
    line_setup,    // a line's start: its case tests, distances and counts
    circle_step,   // one circle step: square root and two scalings in floating point
};

// OUT: one byte to an I/O port.
void port_write(std::uint16_t port, std::uint8_t value);
// IN: one byte from an I/O port.
inline std::uint8_t port_read(std::uint16_t port);
// The same IN made again and again by one polling loop, with the clock held
// in registers while it lasts; nothing else may use the seam until it ends.
class PortPoll;

// Page 1 byte at `offset` ORed with `mask`; past the page the write reaches nothing.
inline void or_page1(std::uint16_t offset, std::uint8_t mask);
// Page 1 byte at `offset` ANDed with the complement of `mask`.
inline void and_not_page1(std::uint16_t offset, std::uint8_t mask);
// Page 1 byte at `offset` read and ANDed with `mask`; an undecoded address reads FFh.
inline std::uint8_t test_page1(std::uint16_t offset, std::uint8_t mask);
// The same OR and AND, and the processor's work between them, made by one
// loop with the page and the clock held in registers while it lasts (a loop
// may charge at once the accesses that come before the deadline); nothing
// else may use the seam until it ends.
class Page1Run;
// REP STOSW: `count` zero words stored from `offset` upwards in page 1.
void store_zero_words(std::uint16_t offset, std::uint16_t count);

// Interrupt 10h function 00h: set video mode.
void bios_set_video_mode(std::uint8_t mode);
// Interrupt 10h function 02h: set the cursor of a display page.
void bios_set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column);
// Interrupt 16h function 01h: is a keystroke waiting (it stays in the buffer).
bool bios_key_waiting();
// Interrupt 16h function 00h: the next keystroke, scan code high, character low.
std::uint16_t bios_read_key();

// One formatted write to standard output, through DOS's console.
void console_write(const char* text);

// A counted busy-wait of `counts` counts has run to its end.
void busy_wait_done(std::uint16_t counts);
// Processor work of one kind has been done.
inline void spend(Work work);

}  // namespace pc

#include "seam/detail/bus.hpp"
