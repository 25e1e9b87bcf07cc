#pragma once
// Putting the adapter into graphics or text mode, and blanking page 1.
#include <cstdint>

void graphics_mode();
void clear_screen();
void text_mode();
void set_cursor(std::int16_t row, std::int16_t column);
