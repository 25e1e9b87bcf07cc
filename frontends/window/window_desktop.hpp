#pragma once
// Starts SDL's video on the desktop the environment names. Left to itself
// SDL tries each of its drivers in turn: behind a DISPLAY nobody serves, the
// Wayland library prints a complaint of its own ("XDG_RUNTIME_DIR is invalid
// or not set") and SDL settles on a driver that shows nothing. With a desktop
// named only the drivers for it are tried (X's first, as SDL would), and a
// desktop that cannot be opened is named in the error. SDL_VIDEODRIVER, when
// set, chooses as ever.
#include "frontends/common/error_or.hpp"

namespace frontends {

ErrorOr<void> start_video();

}  // namespace frontends
