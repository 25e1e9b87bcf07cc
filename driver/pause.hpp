#pragma once
// Counted busy-waits: the demonstration's only pacing.
#include <cstdint>

inline constexpr std::uint16_t delay_counts = 0x3FFF;

// Counts from 0 up to `counts`, one increment and comparison a count.
void busy_wait(std::uint16_t counts);
void delay();
