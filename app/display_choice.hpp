#pragma once
// Which display the run uses: the one asked for, or else the best one
// available; when the chosen one cannot start, the next best, with one line
// on standard error saying why. A run left with no display it did not ask
// for says so when standard error is a terminal, and when the scripted key
// comes; options only the window uses, given for another display, are said
// to do nothing there.
#include <memory>

#include "app/options.hpp"
#include "frontends/common/front_end.hpp"

namespace app {

struct OpenedDisplay {
    Display display = Display::none;
    std::unique_ptr<frontends::FrontEnd> front_end;  // null for none
};

OpenedDisplay open_display(const Options& options);

}  // namespace app
