#pragma once
// The keyboard checks, through the BIOS keyboard service.
#include <cstdint>

void flush_keyboard();
std::uint16_t key_waiting();
