/*
 * Builds short strings for the window: a colour's name, and a file name from a time and a counter.
 */
#include "frontends/window/window_status.hpp"

#include <cstdio>

namespace frontends {

std::string phosphor_name(Colour colour)
{
    if (colour == green_phosphor) return "green";
    if (colour == amber_phosphor) return "amber";
    if (colour == white_phosphor) return "white";
    // Six digits and the terminator need seven bytes.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", colour.red, colour.green, colour.blue);
    return hex;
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
    // Asks about 001, 002 and so on, and ends only when `taken` returns false, so it must turn
    // down some name.
    for (int counter = 1;; ++counter)
        if (std::string name = screenshot_name(local_time, counter); !taken(name)) return name;
}

}  // namespace frontends
