// hgcdemo: builds the emulated PC and the display, runs the demonstration on
// it, finishes the recordings, and leaves.
//
// Exit status: 0 when the run ended (by a key or by closing the window),
// 2 for bad options or an output file that cannot be created, 3 when writing
// an output file or the report failed, 128 + the signal's number for SIGINT,
// SIGTERM, SIGHUP and SIGQUIT. Each failure is one line on standard error,
// through app/failure.hpp.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "app/display_choice.hpp"
#include "app/failure.hpp"
#include "app/options.hpp"
#include "driver/program.hpp"
#include "driver/run.hpp"
#include "frontends/common/interruption.hpp"
#include "frontends/common/run_end.hpp"
#include "frontends/recording/gif_recorder.hpp"
#include "frontends/recording/output_file.hpp"
#include "frontends/recording/screenshot_recorder.hpp"
#include "frontends/headless/scripted_user.hpp"
#include "machine/machine.hpp"
#include "machine/trace.hpp"

namespace {

struct OutputFiles {
    std::optional<frontends::OutputFile> trace, record, screenshot;  // unset when not asked for
};

// Every output file is created before anything runs, so that a path that
// cannot be written stops the program at once.
frontends::ErrorOr<OutputFiles> create_outputs(const app::Options& options)
{
    OutputFiles files;
    for (auto [path, file] : {std::pair{&options.trace_path, &files.trace}, {&options.record_path, &files.record},
                              {&options.screenshot_path, &files.screenshot}}) {
        if (path->empty()) continue;
        frontends::ErrorOr<frontends::OutputFile> created = frontends::OutputFile::create(*path);
        if (created.is_error()) return created.error();
        file->emplace(created.release_value());
    }
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    const frontends::ErrorOr<app::CommandLine> command_line = app::parse_command_line(argc, argv);
    if (command_line.is_error()) return app::report_failure(command_line.error(), app::exit_usage);
    if (!command_line.value().options) return command_line.value().exit_status;
    const app::Options& options = *command_line.value().options;

    frontends::ErrorOr<OutputFiles> outputs = create_outputs(options);
    if (outputs.is_error()) return app::report_failure(outputs.error(), app::exit_usage);
    auto& [trace_file, record_file, screenshot_file] = outputs.value();

    // Before the display opens, so that curses and SDL leave the signals to us.
    frontends::catch_interruptions();
    app::OpenedDisplay display = app::open_display(options);

    std::optional<frontends::GifRecorder> recorder;
    if (record_file) recorder.emplace(std::move(*record_file), options.phosphor, options.record_shape);
    std::optional<frontends::ScreenshotRecorder> screenshot;
    if (screenshot_file) {
        std::optional<std::uint64_t> at_dots;
        if (options.screenshot_seconds)
            at_dots = static_cast<std::uint64_t>(std::llround(*options.screenshot_seconds * machine::Card::dot_clock_hz));
        screenshot.emplace(std::move(*screenshot_file), options.phosphor, at_dots);
    }

    int exit_status = 0;
    bool trace_flushed = true;
    std::string report;
    std::string ending;
    {
        machine::Machine pc(options.speed, options.pacing, load_program);
        std::optional<machine::TraceWriter> trace;
        if (trace_file) {
            trace.emplace(trace_file->stream());
            pc.set_trace(&*trace);
        }
        if (display.front_end) display.front_end->attach(pc);
        if (display.front_end) pc.add_frame_observer(display.front_end.get());
        if (recorder) pc.add_frame_observer(&*recorder);
        if (screenshot) pc.add_frame_observer(&*screenshot);
        frontends::InterruptionWatch keys(display.front_end.get());
        pc.add_key_source(&keys);
        // The report waits until the display has given the screen back.
        pc.set_console([&report](std::string_view text) { report += text; });

        // Headless, a scripted user ends the run; watched, the user at the screen does.
        const std::optional<std::uint64_t> cycles =
            display.display == app::Display::none ? options.cycles.value_or(1) : options.cycles;
        std::optional<frontends::ScriptedUser> scripted_user;
        if (cycles) pc.add_key_source(&scripted_user.emplace(*cycles));

        try {
            run_demonstration();
            pc.finish_frame_under_way();
            // The recordings end with the program; a display that keeps the last
            // screen up is shown the card's frames until the user is done with it.
            if (display.front_end) {
                if (recorder) pc.remove_frame_observer(&*recorder);
                if (screenshot) pc.remove_frame_observer(&*screenshot);
                display.front_end->program_ended();
                while (display.front_end->showing_end()) pc.show_frame_after_program();
            }
        } catch (const frontends::RunEnded& end) {
            exit_status = end.exit_status;
            ending = end.why;
        }
        if (trace) trace_flushed = trace->flush();
    }
    display.front_end.reset();
    if (!ending.empty()) app::tell_user(ending);

    // A signal's status says more than a failed write, which is reported all the same.
    const auto output_failed = [&exit_status](const frontends::Error& error) {
        const int status = app::report_failure(error, app::exit_output_failed);
        if (exit_status == 0) exit_status = status;
    };
    const auto check = [&output_failed](const frontends::ErrorOr<void>& written) {
        if (written.is_error()) output_failed(written.error());
    };
    const bool report_written = std::fwrite(report.data(), 1, report.size(), stdout) == report.size();
    if (std::fflush(stdout) != 0 || !report_written || std::ferror(stdout))
        output_failed(frontends::Error("writing the report to standard output failed"));
    if (trace_file && !trace_flushed) {
        trace_file->discard();
        output_failed(frontends::Error("writing the trace to " + options.trace_path + " failed"));
    } else if (trace_file) {
        check(trace_file->commit());
    }
    if (recorder) check(recorder->finish());
    if (screenshot) check(screenshot->finish());
    // A signal while the outputs were being finished still ends the program as a signal does.
    if (const int signal_number = frontends::interruption(); signal_number != 0 && exit_status < 128)
        exit_status = 128 + signal_number;
    return exit_status;
}
