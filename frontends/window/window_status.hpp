#pragma once
// The phosphor's name, as the window's notes give it, and the names its
// screenshots are saved under.
#include <ctime>
#include <functional>
#include <string>

#include "frontends/common/phosphor.hpp"
#include "frontends/common/run_status.hpp"

namespace frontends {

// "green", "amber", "white", or the colour's RRGGBB.
std::string phosphor_name(Colour colour);

// hgcdemo-20261222-104512-001.png: sortable by the time, the counter the
// first one at that second that `taken` does not claim.
std::string screenshot_name(const std::tm& local_time, int counter);
std::string free_screenshot_name(const std::tm& local_time, const std::function<bool(const std::string&)>& taken);

}  // namespace frontends
