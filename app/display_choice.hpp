#pragma once
// Which display the run uses: the one asked for, or else the best one
// available; when the chosen one cannot start, the next best, with one line
// on standard error saying why.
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
