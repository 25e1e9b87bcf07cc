#pragma once
// The PC keyboard's scan codes (set 1) for the keys of the host's keyboard,
// by position: the emulated keyboard makes the characters, as the PC's BIOS
// does, so the keys act as on a PC with the US layout.
#include <cstdint>
#include <optional>

#include <SDL_scancode.h>

namespace frontends {

// The make code, or nullopt for keys the PC's keyboard does not have.
std::optional<std::uint8_t> pc_scan_code(SDL_Scancode key);

}  // namespace frontends
