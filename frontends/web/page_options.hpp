#pragma once
// What the page's address asks for, as the program's options do:
// ?speed=pc|at|host, ?cycles=N, ?fast, ?phosphor=COLOUR, ?paused to start
// paused on the first frame (the two flags also as =1 or =true, and off as
// =0 or =false), ?t=SECONDS to open paused at that moment, and ?keys=LIST
// for what the PC receives, as the program's --keys. A bad parameter, or
// one given twice, is named in a problem and leaves its default; the page
// shows the problems and runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/phosphor.hpp"
#include "machine/machine.hpp"
#include "machine/speed.hpp"

namespace frontends {

struct PageOptions {
    machine::Speed speed = machine::Speed::pc;
    machine::Pacing pacing = machine::Pacing::real_time;
    std::optional<std::uint64_t> cycles;  // unset: until a key
    Colour phosphor = green_phosphor;
    bool start_paused = false;
    std::optional<double> start_seconds;  // ?t=: opens paused at the frame showing then
    std::string keys;                     // ?keys=: what the PC receives, by frame, as --keys takes it
};

struct PageAddress {
    PageOptions options;
    std::vector<std::string> problems;  // one line each, for the page to show
};

// `query` is the address after its '?', percent-encoded as a browser sends it.
PageAddress parse_page_address(std::string_view query);

}  // namespace frontends
