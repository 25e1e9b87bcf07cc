#pragma once
// How a run goes, as every front end tells it: the speeds a user can choose
// while it runs, a pause, a key the PC has taken.
#include <cstdint>
#include <string>

#include "machine/speed.hpp"

namespace frontends {

// The speeds a user steps through, slowest first.
enum class SpeedStep { sixteenth, quarter, pc, at, host, turbo };

// Turbo keeps the processor under way (the pc's in place of the host's,
// which has no time of its own) and drops the wall clock.
machine::Pace pace_of(SpeedStep step, machine::Speed current);
SpeedStep step_of(machine::Pace pace);
// "pc 4.77 MHz", "1/16 of the pc", "turbo".
std::string speed_name(SpeedStep step);

struct RunStatus {
    SpeedStep speed = SpeedStep::pc;
    bool paused = false;
    bool key_seen = false;  // the BIOS holds a key: the run ends after the cycle
    bool ended = false;     // the program has returned; its final screen is held
    std::uint64_t frame = 0;  // the frame shown when this was told, and its end in seconds
    double seconds = 0;
};

// While the program runs: "pc 4.77 MHz — paused — key seen: the run ends after this cycle".
std::string running_status(const RunStatus& status);
// The window's title: "hgcdemo — " and the running status, or once the
// program has returned "hgcdemo — ended: any key closes".
std::string window_title(const RunStatus& status);
// The terminal's status line.
std::string terminal_status(const RunStatus& status);

}  // namespace frontends
