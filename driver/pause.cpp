#include "driver/pause.hpp"

#include "seam/pc.hpp"

// The counting loops start a cache line of their own, so that how long a
// count takes never depends on where the linker happens to place them.
[[gnu::aligned(64)]] void busy_wait(std::uint16_t counts)
{
    std::uint16_t counter = 0;
    while (counter < counts) {
        ++counter;
        // Keeps the optimiser from folding the loop: every count is really made.
        asm volatile("" : "+r"(counter));
    }
    pc::busy_wait_done(counter);
}

[[gnu::aligned(64)]] void delay() { busy_wait(delay_counts); }
