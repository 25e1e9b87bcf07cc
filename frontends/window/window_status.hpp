#pragma once
// What the window says about the run: the speed it goes at, pausing, a key
// seen, the end; and the names its screenshots are saved under.
#include <ctime>
#include <functional>
#include <string>

#include "frontends/common/phosphor.hpp"
#include "machine/machine.hpp"

namespace frontends {

// The speeds the window's hotkeys step through, slowest first.
enum class SpeedStep { sixteenth, quarter, pc, at, host, turbo };

struct SpeedSetting {
    machine::Speed speed;
    machine::Pacing pacing;
    unsigned slowdown;  // wall seconds for each emulated one in real time
};

// Turbo keeps the processor under way (the pc's in place of the host's,
// which has no time of its own) and drops the wall clock.
SpeedSetting setting_of(SpeedStep step, machine::Speed current);
SpeedStep step_of(machine::Speed speed, machine::Pacing pacing, unsigned slowdown);
// "pc 4.77 MHz", "1/16 of the pc", "turbo".
std::string speed_name(SpeedStep step);

// "green", "amber", "white", or the colour's RRGGBB.
std::string phosphor_name(Colour colour);

struct RunStatus {
    SpeedStep speed = SpeedStep::pc;
    bool paused = false;
    bool key_seen = false;  // the BIOS holds a key: the run ends after the cycle
    bool ended = false;     // the program has returned; its final screen is held
};

std::string window_title(const RunStatus& status);

// hgcdemo-20261222-104512-001.png: sortable by the time, the counter the
// first one at that second that `taken` does not claim.
std::string screenshot_name(const std::tm& local_time, int counter);
std::string free_screenshot_name(const std::tm& local_time, const std::function<bool(const std::string&)>& taken);

}  // namespace frontends
