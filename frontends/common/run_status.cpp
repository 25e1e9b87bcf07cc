/*
 * Maps a user's speed step to the machine's pace and back, and words a run's status for a window
 * or a terminal. Nothing is kept between calls: each result comes from the arguments alone. The
 * window's title is built on running_status, which takes the speed's words from speed_name, while
 * the terminal's line is worded separately.
 */
#include "frontends/common/run_status.hpp"

#include <cstdio>

namespace frontends {

machine::Pace pace_of(SpeedStep step, machine::Speed current)
{
    using machine::Pacing, machine::Speed;
    switch (step) {
    case SpeedStep::sixteenth: return {Speed::pc, Pacing::real_time, 16};
    case SpeedStep::quarter: return {Speed::pc, Pacing::real_time, 4};
    case SpeedStep::pc: return {Speed::pc, Pacing::real_time, 1};
    case SpeedStep::at: return {Speed::at, Pacing::real_time, 1};
    case SpeedStep::host: return {Speed::host, Pacing::real_time, 1};
    case SpeedStep::turbo: return {current == Speed::host ? Speed::pc : current, Pacing::fast, 1};
    }
    return {Speed::pc, Pacing::real_time, 1};
}

// The order of the tests decides: fast pacing is looked at before the at processor, so {at, fast,
// 1} reads as turbo. Slowdowns between the steps go to the faster one: 8 gives quarter, 2 gives
// pc.
SpeedStep step_of(machine::Pace pace)
{
    using machine::Pacing, machine::Speed;
    if (pace.speed == Speed::host) return SpeedStep::host;
    if (pace.pacing == Pacing::fast) return SpeedStep::turbo;
    if (pace.speed == Speed::at) return SpeedStep::at;
    if (pace.slowdown >= 16) return SpeedStep::sixteenth;
    if (pace.slowdown >= 4) return SpeedStep::quarter;
    return SpeedStep::pc;
}

std::string speed_name(SpeedStep step)
{
    switch (step) {
    case SpeedStep::sixteenth: return "1/16 of the pc";
    case SpeedStep::quarter: return "1/4 of the pc";
    case SpeedStep::pc: return "pc 4.77 MHz";
    case SpeedStep::at: return "at 8 MHz";
    case SpeedStep::host: return "host speed";
    case SpeedStep::turbo: return "turbo";
    }
    return "";
}

std::string running_status(const RunStatus& status)
{
    std::string said = speed_name(status.speed);
    if (status.paused) said += " \u2014 paused";
    if (status.key_seen) said += " \u2014 key seen: the run ends after this cycle";
    return said;
}

}  // namespace frontends

namespace frontends {

std::string window_title(const RunStatus& status)
{
    // Tested first, so a pause or key still set in the status no longer shows.
    if (status.ended) return "hgcdemo \u2014 ended: any key closes";
    return "hgcdemo \u2014 " + running_status(status);
}

std::string terminal_status(const RunStatus& status)
{
    if (status.paused && !status.ended) {
        // The fixed words take 10 characters and the frame at most 20 digits, which leaves 33 for
        // the seconds; snprintf cuts anything longer.
        char moment[64];
        std::snprintf(moment, sizeof moment, "%.2f s, frame %llu", status.seconds,
                      static_cast<unsigned long long>(status.frame));
        return std::string(" hgcdemo: paused at ") + moment +
               "; F12 goes on, the arrows, Page Up, Page Down, Home and End move through the run, F11 shows the banks";
    }
    return std::string(" hgcdemo: ") + (status.key_seen ? "key seen: the run ends" : "any key ends the run") +
           " after this cycle; Ctrl+C stops it at once; F11 shows the banks";
}

}  // namespace frontends
