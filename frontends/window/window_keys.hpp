#pragma once
// The PC keyboard's scan codes (set 1) for the keys of the host's keyboard,
// by position: the emulated keyboard makes the characters, as the PC's BIOS
// does, so the keys act as on a PC with the US layout.
#include <cstdint>
#include <optional>
#include <vector>

#include <SDL_scancode.h>

namespace frontends {

// The make code, or nullopt for keys the PC's keyboard does not have.
std::optional<std::uint8_t> pc_scan_code(SDL_Scancode key);

// The host's own functions sit on keys the PC's 83-key keyboard lacks: F11,
// F12, Pause, and Right Ctrl held with another key.
enum class HostAction {
    fullscreen, screenshot, pause, phosphor, help,
    sixteenth_speed, quarter_speed, pc_speed, at_speed, host_speed, turbo,
};

// What `key` does for the host, or nullopt when it is the PC's.
std::optional<HostAction> host_action(SDL_Scancode key, bool modifier_held);

// The host keys as the help shows them, every action among them.
struct HostKey {
    const char* keys;
    const char* what;
    std::vector<HostAction> actions;
};
const std::vector<HostKey>& host_keys();

}  // namespace frontends
