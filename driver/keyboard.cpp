/*
 * Empties or polls waiting keys; each read follows a positive check.
 */
#include "driver/keyboard.hpp"

#include "seam/pc.hpp"

void flush_keyboard()
{
    while (pc::bios_key_waiting()) pc::bios_read_key();
}

std::uint16_t key_waiting() { return pc::bios_key_waiting() ? 1 : 0; }
