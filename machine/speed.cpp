#include "machine/processor.hpp"

namespace machine {

// How the cycle counts were chosen: from the 8088's and 80286's instruction
// timings for the code a C compiler of the time makes of each routine.
//
// PC (8088 at 4.77 MHz, 8-bit bus, 8087):
// - a busy-wait count: INC of a word counter, CMP with the bound, a taken
//   conditional jump, about 30 cycles, so `delay` (16,383 counts) lasts 0.10 s;
// - a line step: the OR or AND of a byte in memory (about 23 cycles with the
//   segment override) plus the shift of the mask, the tests and the loop, 40;
// - locating a pixel: the call, SHR by CL, AND, MUL by 90 (118 to 133 cycles
//   alone) and the adds, about 200, so a single pixel costs about 240;
// - a line's set-up: the tests, subtractions and negations before the loop, 150;
// - a circle step: FILD, FSQRT (about 180), two FMUL and three FISTP with the
//   rounding-mode changes truncation needs, about 1,400;
// - a port write about 20 (MOV, OUT), a status read in its polling loop 30
//   (IN, TEST, jump), a word of REP STOSW 14 (two bus cycles);
// - the BIOS: mode 07h clears 2,048 words and programs the controller, about
//   60,000; a cursor set 300; a keyboard call 150; DOS writes a character of
//   the report through the BIOS teletype in about 1,500.
//
// AT (80286 at 8 MHz, one wait state, 80287): the same code runs in about a
// third of the cycles: the MUL takes 21, the string store 4 a word.
const Processor& processor_for(Speed speed)
{
    static constexpr Processor pc_xt{
        .hz_numerator = 14'318'180,
        .hz_denominator = 3,
        .costs = {
            .byte_access = 40,
            .work = {.locate_pixel = 200, .line_setup = 150, .circle_step = 1'400},
            .port_write = 20,
            .port_read = 30,
            .zero_word = 14,
            .busy_wait_count = 30,
            .bios_set_mode = 60'000,
            .bios_set_cursor = 300,
            .bios_keyboard = 150,
            .console_character = 1'500,
        },
    };
    static constexpr Processor pc_at{
        .hz_numerator = 8'000'000,
        .hz_denominator = 1,
        .costs = {
            .byte_access = 14,
            .work = {.locate_pixel = 60, .line_setup = 50, .circle_step = 700},
            .port_write = 8,
            .port_read = 12,
            .zero_word = 4,
            .busy_wait_count = 11,
            .bios_set_mode = 20'000,
            .bios_set_cursor = 120,
            .bios_keyboard = 60,
            .console_character = 500,
        },
    };
    // Each operation counts one, so that the machine looks at the wall clock
    // every so many operations; a busy-wait's counts take the host's own time
    // already and count nothing.
    static constexpr Processor host{
        .hz_numerator = 1'000'000'000,
        .hz_denominator = 1,
        .costs = {
            .byte_access = 1,
            .work = {.locate_pixel = 1, .line_setup = 1, .circle_step = 1},
            .port_write = 1,
            .port_read = 1,
            .zero_word = 1,
            .busy_wait_count = 0,
            .bios_set_mode = 1,
            .bios_set_cursor = 1,
            .bios_keyboard = 1,
            .console_character = 1,
        },
    };
    switch (speed) {
    case Speed::pc: return pc_xt;
    case Speed::at: return pc_at;
    case Speed::host: break;
    }
    return host;
}

}  // namespace machine
