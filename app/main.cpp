// hgcdemo: builds the emulated PC, runs the demonstration on it, and leaves.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "app/options.hpp"
#include "driver/run.hpp"
#include "machine/keyboard.hpp"
#include "machine/machine.hpp"
#include "machine/trace.hpp"

namespace {

constexpr int exit_output_failed = 3;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

int main(int argc, char** argv)
{
    const app::CommandLine command_line = app::parse_command_line(argc, argv);
    if (!command_line.options) return command_line.exit_status;
    const app::Options& options = *command_line.options;

    File trace_file;
    if (!options.trace_path.empty()) {
        trace_file.reset(std::fopen(options.trace_path.c_str(), "wb"));
        if (!trace_file) {
            std::fprintf(stderr, "hgcdemo: cannot create trace file %s: %s\n", options.trace_path.c_str(),
                         std::strerror(errno));
            return app::exit_usage;
        }
    }
    if (options.display && *options.display != app::Display::none) {
        std::fprintf(stderr, "hgcdemo: this build has no window or terminal display; running with --display none\n");
    }

    machine::Machine pc(options.speed, options.pacing);
    std::optional<machine::TraceWriter> trace;
    if (trace_file) {
        trace.emplace(trace_file.get());
        pc.set_trace(&*trace);
    }
    // Headless, a scripted key ends the run; after the flush's own empty answer,
    // each check before a cycle answers once.
    const std::uint64_t cycles = options.cycles.value_or(1);
    pc.type_after_empty_answers(cycles + 1, {machine::scan::space, ' '});

    run_demonstration();
    std::fflush(stdout);

    if (trace && !trace->flush()) {
        std::fprintf(stderr, "hgcdemo: writing the trace to %s failed\n", options.trace_path.c_str());
        std::remove(options.trace_path.c_str());
        return exit_output_failed;
    }
    return 0;
}
