#pragma once
// What each of a processor's operations costs in its clock cycles: the
// machine's own table, which front ends never see.
#include <cstdint>

#include "machine/speed.hpp"
#include "seam/pc.hpp"

namespace machine {

struct Costs {
    std::uint32_t byte_access;  // one page 1 access, with the loop step around it; at least 1
    std::uint32_t work[pc::detail::work_kinds];
    std::uint32_t port_write;
    std::uint32_t port_read;      // with the test and jump of a polling loop
    std::uint32_t zero_word;      // one word of a string store
    std::uint32_t busy_wait_count;
    std::uint32_t bios_set_mode;
    std::uint32_t bios_set_cursor;
    std::uint32_t bios_keyboard;
    std::uint32_t console_character;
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
