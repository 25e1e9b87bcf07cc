#include "driver/pause.hpp"

#include "seam/pc.hpp"

void busy_wait(std::uint16_t counts)
{
    std::uint16_t counter = 0;
    while (counter < counts) {
        ++counter;
        // Keeps the optimiser from folding the loop: every count is really made.
        asm volatile("" : "+r"(counter));
    }
    pc::busy_wait_done(counter);
}

void delay() { busy_wait(delay_counts); }
