// The page's program: reads the page's address (its one argument, from
// site/page.js), builds the emulated PC and the page's display, and runs the
// demonstration. What it would say on standard error the page shows; the
// report goes to standard output, which the page shows under the picture.
#include <cstdio>

#include "driver/program.hpp"
#include "driver/run.hpp"
#include "frontends/common/run_session.hpp"
#include "frontends/web/page_display.hpp"
#include "frontends/web/page_options.hpp"
#include "machine/machine.hpp"

int main(int argc, char** argv)
{
    const frontends::PageAddress address = frontends::parse_page_address(argc > 1 ? argv[1] : "");
    for (const std::string& problem : address.problems) std::fprintf(stderr, "hgcdemo: %s\n", problem.c_str());
    const frontends::PageOptions& options = address.options;

    machine::Machine pc(options.speed, options.pacing, load_program);
    frontends::PageDisplay display(options.phosphor);
    frontends::RunSession session(pc, &display, options.cycles);
    session.reopen_for_seeks_back([&display](const frontends::RunSession::Reopening& at) { display.reopen(at); });
    session.keep_from_text(options.keys);  // checked with the address
    if (options.start_seconds) session.seek(*options.start_seconds);
    else if (options.start_paused) session.toggle_pause();
    // The page keeps the end in view and its bar working while it is open.
    session.run([] {
        run_demonstration();
        std::fflush(stdout);
    });
    return 0;
}
