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
    std::uint8_t* page1 = nullptr;       // the card's page 1 as the processor sees it
    std::uint32_t direct_limit = 0;      // 8000h while page 1 is mapped and untraced, else 0
    std::int64_t until_deadline = 0;     // processor cycles left before the machine must act
    std::uint32_t byte_access_cycles = 0;
    std::uint32_t work_cycles[work_kinds] = {};

    // A port whose value follows from the clock alone, read inline while
    // nothing traces it: `inside_value` while until_deadline lies in
    // (window_low, window_high], else `outside_value`. No such port: 10000h.
    std::uint32_t timed_port = 0x10000;
    std::uint32_t timed_port_cycles = 0;
    std::int64_t window_low = 0, window_high = 0;
    std::uint8_t inside_value = 0, outside_value = 0;
};
extern Bus bus;

// Out of line: the machine catches up with its clock (frames, input, pacing).
void reach_deadline();
// Out of line: a page 1 access the inline path does not make itself, one that
// is traced or reaches past the page ('o'r, 'a'nd, 't'est); returns the byte read.
std::uint8_t access_page1(char kind, std::uint16_t offset, std::uint8_t mask);

inline void advance(std::uint64_t cycles)
{
    bus.until_deadline -= static_cast<std::int64_t>(cycles);
    if (bus.until_deadline <= 0) reach_deadline();
}

inline void spend(Work work) { advance(bus.work_cycles[static_cast<std::size_t>(work)]); }

// Page 1 byte at `offset` ORed with `mask`. An offset past the page reaches
// no card memory: the write goes nowhere.
inline void or_page1(std::uint16_t offset, std::uint8_t mask)
{
    if (offset < bus.direct_limit) bus.page1[offset] |= mask;
    else access_page1('o', offset, mask);
    advance(bus.byte_access_cycles);
}

// Page 1 byte at `offset` ANDed with the complement of `mask`.
inline void and_not_page1(std::uint16_t offset, std::uint8_t mask)
{
    if (offset < bus.direct_limit) bus.page1[offset] &= static_cast<std::uint8_t>(~mask);
    else access_page1('a', offset, mask);
    advance(bus.byte_access_cycles);
}

// Page 1 byte at `offset` read and ANDed with `mask`; an undecoded address reads FFh.
inline std::uint8_t test_page1(std::uint16_t offset, std::uint8_t mask)
{
    const std::uint8_t value = offset < bus.direct_limit ? bus.page1[offset] : access_page1('t', offset, mask);
    advance(bus.byte_access_cycles);
    return static_cast<std::uint8_t>(value & mask);
}

// A run of page 1 accesses made by one loop, with the page and the clock
// held in registers while it lasts, as a processor would hold them: the
// clock as the number of accesses left before the deadline. Nothing else may
// use the seam until the run ends.
class Page1Run {
public:
    Page1Run() { load(); }
    Page1Run(const Page1Run&) = delete;
    Page1Run& operator=(const Page1Run&) = delete;
    ~Page1Run() { settle(); }

    void or_byte(std::uint16_t offset, std::uint8_t mask)
    {
        if (offset < direct_limit_) page1_[offset] |= mask;
        else access_page1('o', offset, mask);
        advance();
    }
    void and_not_byte(std::uint16_t offset, std::uint8_t mask)
    {
        if (offset < direct_limit_) page1_[offset] &= static_cast<std::uint8_t>(~mask);
        else access_page1('a', offset, mask);
        advance();
    }

private:
    // The clock is charged up front for every access up to the deadline, which
    // falls on the access that uses up the cycles left (each costs at least
    // one); what the run does not use is given back when it ends.
    void load()
    {
        page1_ = bus.page1;
        direct_limit_ = bus.direct_limit;
        accesses_left_ = (bus.until_deadline + bus.byte_access_cycles - 1) / bus.byte_access_cycles;
        bus.until_deadline -= accesses_left_ * bus.byte_access_cycles;
    }
    void settle() { bus.until_deadline += accesses_left_ * bus.byte_access_cycles; }
    void advance()
    {
        if (--accesses_left_ != 0) return;
        reach_deadline();
        load();
    }

    std::uint8_t* page1_;
    std::uint32_t direct_limit_;
    std::int64_t accesses_left_;
};

// `count` zero words stored from `offset` upwards in page 1 (REP STOSW).
void store_zero_words(std::uint16_t offset, std::uint16_t count);

void port_write(std::uint16_t port, std::uint8_t value);
// Out of line: a port read the inline path does not make itself.
std::uint8_t read_port_through_machine(std::uint16_t port);

inline std::uint8_t port_read(std::uint16_t port)
{
    if (port != bus.timed_port) return read_port_through_machine(port);
    advance(bus.timed_port_cycles);
    const bool inside = bus.until_deadline > bus.window_low && bus.until_deadline <= bus.window_high;
    return inside ? bus.inside_value : bus.outside_value;
}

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
