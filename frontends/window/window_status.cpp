#include "frontends/window/window_status.hpp"

#include <cstdio>

namespace frontends {

SpeedSetting setting_of(SpeedStep step, machine::Speed current)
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

SpeedStep step_of(machine::Speed speed, machine::Pacing pacing, unsigned slowdown)
{
    using machine::Pacing, machine::Speed;
    if (speed == Speed::host) return SpeedStep::host;
    if (pacing == Pacing::fast) return SpeedStep::turbo;
    if (speed == Speed::at) return SpeedStep::at;
    if (slowdown >= 16) return SpeedStep::sixteenth;
    if (slowdown >= 4) return SpeedStep::quarter;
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

std::string phosphor_name(Colour colour)
{
    if (colour == green_phosphor) return "green";
    if (colour == amber_phosphor) return "amber";
    if (colour == white_phosphor) return "white";
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", colour.red, colour.green, colour.blue);
    return hex;
}

std::string window_title(const RunStatus& status)
{
    if (status.ended) return "hgcdemo \u2014 ended: any key closes";
    std::string title = "hgcdemo \u2014 " + speed_name(status.speed);
    if (status.paused) title += " \u2014 paused";
    if (status.key_seen) title += " \u2014 key seen: the run ends after this cycle";
    return title;
}

std::string screenshot_name(const std::tm& local_time, int counter)
{
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local_time);
    char name[64];
    std::snprintf(name, sizeof name, "hgcdemo-%s-%03d.png", stamp, counter);
    return name;
}

std::string free_screenshot_name(const std::tm& local_time, const std::function<bool(const std::string&)>& taken)
{
    for (int counter = 1;; ++counter)
        if (std::string name = screenshot_name(local_time, counter); !taken(name)) return name;
}

}  // namespace frontends
