#pragma once
// What the PC offers the demonstration: ports, display page 1, the BIOS video
// and keyboard services, the console, and the processor's time. This is the
// only header of the machine that the system includes.
#include <cstddef>
#include <cstdint>

namespace pc {

// Processor work, apart from the accesses below, that takes noticeable time
// on the machine; the machine's speed model prices each kind.
enum class Work : std::uint8_t {
    locate_pixel,  // a pixel's address: shifts, masks and the multiply by 90
    line_setup,    // a line's start: its case tests, distances and counts
    circle_step,   // one circle step: square root and two scalings in floating point
};
inline constexpr std::size_t work_kinds = 3;

// The machine's state the inline calls below need, filled in by the machine.
// Plain data, so that a pixel write costs no call and no lookup.
struct Bus {
    std::uint8_t* page1 = nullptr;     // the card's page 1 as the processor sees it
    std::uint32_t page1_size = 0;      // 8000h while page 1 is mapped at B800h, else 0
    std::uint64_t cycles = 0;          // the processor's clock, in its own units
    std::uint64_t deadline = 0;        // the clock reading at which the machine must act
    std::uint32_t byte_access_cycles = 0;
    std::uint32_t work_cycles[work_kinds] = {};
    bool tracing = false;
};
extern Bus bus;

// Out of line: the machine catches up with its clock (frames, input, pacing).
void reach_deadline();
// Out of line: the trace of one frame-buffer access ('o'r, 'a'nd, 't'est).
void trace_page1_access(char kind, std::uint16_t offset, std::uint8_t mask);

inline void advance(std::uint32_t cycles)
{
    bus.cycles += cycles;
    if (bus.cycles >= bus.deadline) reach_deadline();
}

inline void spend(Work work) { advance(bus.work_cycles[static_cast<std::size_t>(work)]); }

// Page 1 byte at `offset` ORed with `mask`. An offset past the page reaches
// no card memory: the write goes nowhere.
inline void or_page1(std::uint16_t offset, std::uint8_t mask)
{
    if (offset < bus.page1_size) bus.page1[offset] |= mask;
    if (bus.tracing) trace_page1_access('o', offset, mask);
    advance(bus.byte_access_cycles);
}

// Page 1 byte at `offset` ANDed with the complement of `mask`.
inline void and_not_page1(std::uint16_t offset, std::uint8_t mask)
{
    if (offset < bus.page1_size) bus.page1[offset] &= static_cast<std::uint8_t>(~mask);
    if (bus.tracing) trace_page1_access('a', offset, mask);
    advance(bus.byte_access_cycles);
}

// Page 1 byte at `offset` read and ANDed with `mask`; an undecoded address reads FFh.
inline std::uint8_t test_page1(std::uint16_t offset, std::uint8_t mask)
{
    const std::uint8_t value = offset < bus.page1_size ? bus.page1[offset] : 0xFF;
    if (bus.tracing) trace_page1_access('t', offset, mask);
    advance(bus.byte_access_cycles);
    return static_cast<std::uint8_t>(value & mask);
}

// `count` zero words stored from `offset` upwards in page 1 (REP STOSW).
void store_zero_words(std::uint16_t offset, std::uint16_t count);

void port_write(std::uint16_t port, std::uint8_t value);
std::uint8_t port_read(std::uint16_t port);

// Interrupt 10h: function 00h, set video mode; function 02h, set cursor position.
void bios_set_video_mode(std::uint8_t mode);
void bios_set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column);

// Interrupt 16h: function 01h, is a keystroke waiting; function 00h, read it
// (scan code in the high byte, character in the low byte).
bool bios_key_waiting();
std::uint16_t bios_read_key();

// One formatted write to standard output, text as formatted.
void console_write(const char* text);

// A counted busy-wait of `counts` counts has run to its end.
void busy_wait_done(std::uint16_t counts);

}  // namespace pc
