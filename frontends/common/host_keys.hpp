#pragma once
// The PC keyboard's scan codes (set 1) for the keys of the host's keyboard,
// by position: the emulated keyboard makes the characters, as the PC's BIOS
// does, so the keys act as on a PC with the US layout. A host key is named
// by its USB usage on the keyboard page, which SDL's scancodes are and which
// the page sends for a browser's key codes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/common/run_status.hpp"

namespace frontends {

// The make code, or nullopt for keys the PC's keyboard does not have.
std::optional<std::uint8_t> pc_scan_code(std::uint16_t usage);

// The host's own functions sit on keys the PC's 83-key keyboard lacks: F11,
// F12, Pause, the grey arrow, Home, End, Page Up and Page Down keys, and
// Right Ctrl held with another key.
enum class HostAction {
    fullscreen, screenshot, pause, phosphor, help,
    sixteenth_speed, quarter_speed, pc_speed, at_speed, host_speed, turbo,
    // The timeline, on the keys a 101-key keyboard added beside the keypad.
    frame_back, frame_on, second_back, second_on, ten_seconds_back, ten_seconds_on, to_start, to_latest,
    copy_moment,
    // Looking inside the card: the picture, the bank view or both; the panel of its registers and beam.
    next_view, card_panel,
};

// What the key with `usage` does for the host, or nullopt when it is the PC's.
std::optional<HostAction> host_action(std::uint16_t usage, bool modifier_held);
// The speed a speed key chooses; `action` is one of them.
SpeedStep speed_step_of(HostAction action);

class RunSession;
// Does a timeline action on `session`: empty when it was done, else why not.
// `action` is one of them.
std::string move_on_timeline(HostAction action, RunSession& session);

// The host keys as the help shows them, every action among them.
struct HostKey {
    const char* keys;
    const char* what;
    std::vector<HostAction> actions;
};
const std::vector<HostKey>& host_keys();

}  // namespace frontends
