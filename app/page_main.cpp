// The page's program: reads the page's address (its one argument, from
// site/page.js), builds the emulated PC and the page's display, and runs the
// demonstration. What it would say on standard error the page shows; the
// report goes to standard output, which the page shows under the picture.
#include <cstdio>
#include <optional>

#include "driver/program.hpp"
#include "driver/run.hpp"
#include "frontends/headless/scripted_user.hpp"
#include "frontends/web/page_display.hpp"
#include "frontends/web/page_options.hpp"
#include "machine/machine.hpp"

int main(int argc, char** argv)
{
    const frontends::PageAddress address = frontends::parse_page_address(argc > 1 ? argv[1] : "");
    for (const std::string& problem : address.problems) std::fprintf(stderr, "hgcdemo: %s\n", problem.c_str());
    const frontends::PageOptions& options = address.options;

    machine::Machine pc(options.speed, options.pacing, load_program);
    frontends::PageDisplay display(pc, options.phosphor, options.start_paused);
    pc.add_frame_observer(&display);
    pc.add_key_source(&display);
    std::optional<frontends::ScriptedUser> scripted_user;
    if (options.cycles) pc.add_key_source(&scripted_user.emplace(*options.cycles));

    run_demonstration();
    pc.finish_frame_under_way();
    std::fflush(stdout);
    // The page keeps the end in view and its bar working while it is open.
    display.program_ended();
    while (display.showing_end()) pc.show_frame_after_program();
    return 0;
}
