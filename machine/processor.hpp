#pragma once
// What each of a processor's operations costs in its clock cycles: the
// machine's own table, which front ends never see.
#include <cstddef>
#include <cstdint>

#include "machine/speed.hpp"
#include "seam/pc.hpp"

namespace machine {

// Cycles of the processor's work between accesses, one field for each kind
// of pc::Work in its order, as the seam's bus holds them.
struct WorkCosts {
    std::uint32_t locate_pixel;  // a pixel's address
    std::uint32_t line_setup;    // a line's tests and counts before its loop
    std::uint32_t circle_step;   // a circle step's square root and two scalings
};
constexpr std::size_t offset_of_kind(pc::Work work) { return sizeof(std::uint32_t) * static_cast<std::size_t>(work); }
static_assert(sizeof(WorkCosts) == sizeof pc::detail::bus.work_cycles);
static_assert(offsetof(WorkCosts, locate_pixel) == offset_of_kind(pc::Work::locate_pixel));
static_assert(offsetof(WorkCosts, line_setup) == offset_of_kind(pc::Work::line_setup));
static_assert(offsetof(WorkCosts, circle_step) == offset_of_kind(pc::Work::circle_step));

// What each operation costs, in cycles of the processor.
struct Costs {
    std::uint32_t byte_access;        // one page 1 access, with the loop step around it; at least 1
    WorkCosts work;
    std::uint32_t port_write;         // OUT, with the MOV before it
    std::uint32_t port_read;          // IN, with the test and jump of a polling loop
    std::uint32_t zero_word;          // one word of a string store
    std::uint32_t busy_wait_count;    // one count of a busy-wait: increment, compare, jump
    std::uint32_t bios_set_mode;      // interrupt 10h's mode set
    std::uint32_t bios_set_cursor;    // interrupt 10h's cursor set
    std::uint32_t bios_keyboard;      // one interrupt 16h call
    std::uint32_t console_character;  // one character DOS writes through the BIOS teletype
};

struct Processor {
    // Clock rate as a fraction, so that emulated time is exact.
    std::uint64_t hz_numerator;
    std::uint64_t hz_denominator;
    Costs costs;
};

// The emulated processors. `host` has no processor of its own: its table
// only counts operations, and its time is the wall clock.
const Processor& processor_for(Speed speed);

}  // namespace machine
