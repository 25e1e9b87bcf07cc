/*
 * Starts SDL's video with the drivers narrowed to the desktops whose environment variables are
 * set, and words the error by what was tried.
 */
#include "frontends/window/window_desktop.hpp"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

namespace frontends {

ErrorOr<void> start_video()
{
    std::string drivers;
    std::vector<std::string> desktops;
    for (const auto& [variable, driver] : {std::pair{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        if (!drivers.empty()) drivers += ',';
        drivers += driver;
        desktops.push_back(std::string(value) + " (" + variable + ")");
    }
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool chosen_here = (asked == nullptr || *asked == '\0') && !drivers.empty();
    // The hint is set only when SDL_VIDEODRIVER is unset or empty. With both desktops named the
    // list is "x11,wayland".
    if (chosen_here) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return {};
    if (!chosen_here) return Error(std::string("no window: ") + SDL_GetError());
    // Past the check above at least one variable was set, so `desktops` holds one or two names.
    if (desktops.size() == 1) return Error("the desktop " + desktops.front() + " cannot be opened");
    return Error("neither the desktop " + desktops.front() + " nor " + desktops.back() + " can be opened");
}

}  // namespace frontends
