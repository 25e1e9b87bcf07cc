// hgcdemo: builds the emulated PC and the display, runs the demonstration on
// it, finishes the recordings, and leaves.
//
// Exit status: 0 when the run ended (by a key or by closing the window),
// 2 for bad options, an output file that cannot be created or outputs that
// clash, 3 when writing an output file or the report failed (a closed pipe
// among them: SIGPIPE is ignored), 128 + the signal's number for SIGINT,
// SIGTERM, SIGHUP and SIGQUIT. Each failure is one line on standard error,
// through app/failure.hpp. Other signals that end the program do so as
// before, once the temporary files are removed (frontends/common/interruption.hpp).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/display_choice.hpp"
#include "app/failure.hpp"
#include "app/options.hpp"
#include "driver/program.hpp"
#include "driver/run.hpp"
#include "frontends/common/interruption.hpp"
#include "frontends/common/run_session.hpp"
#include "frontends/recording/gif_recorder.hpp"
#include "frontends/recording/output_file.hpp"
#include "frontends/recording/output_name.hpp"
#include "frontends/recording/screenshot_recorder.hpp"
#include "machine/machine.hpp"

namespace {

// Descriptors 0, 1 and 2, when closed, are opened on the null device, so that
// no output file takes one and gets the report or the messages written into
// it. Says whether standard output was closed.
bool fill_closed_standard_descriptors()
{
    bool output_closed = false;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor: this one.
        const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (opened != descriptor) _exit(app::exit_usage);  // nowhere safe to write: no output is made
        if (descriptor == STDOUT_FILENO) output_closed = true;
    }
    return output_closed;
}

struct OutputFiles {
    std::optional<frontends::OutputFile> trace, record, screenshot;  // unset when not asked for
};

struct Requested {
    const char* option;
    const std::string* path;
    std::optional<frontends::OutputFile>* file;
    frontends::OutputFormat format;
};

// Every output is found and checked before any is created, and every one is
// created before anything runs, so that a path that cannot be written stops
// the program at once and none is touched: two outputs may not be one file,
// nor may one be the file (or pipe) standard output or standard error goes
// to. A terminal or the null device can be shared with them.
frontends::ErrorOr<OutputFiles> create_outputs(const app::Options& options)
{
    OutputFiles files;
    const Requested requested[] = {{"--trace", &options.trace_path, &files.trace, frontends::OutputFormat::trace},
                                   {"--record", &options.record_path, &files.record, frontends::OutputFormat::gif},
                                   {"--screenshot", &options.screenshot_path, &files.screenshot, frontends::OutputFormat::png}};
    std::vector<std::pair<const Requested*, frontends::OutputPlace>> places;
    for (const Requested& output : requested) {
        if (output.path->empty()) continue;
        if (const auto named = frontends::check_output_name(output.option, *output.path, output.format); named.is_error())
            return named.error();
        frontends::ErrorOr<frontends::OutputPlace> place = frontends::locate_output(*output.path);
        if (place.is_error()) return place.error();
        for (const auto& [earlier, earlier_place] : places)
            if (place.value().same_file(earlier_place))
                return frontends::Error(std::string(earlier->option) + " " + *earlier->path + " and " + output.option + " " +
                                        *output.path + " name the same file");
        for (const auto& [descriptor, stream, takes] : {std::tuple{STDOUT_FILENO, "standard output", "the report"},
                                                        {STDERR_FILENO, "standard error", "the messages"}})
            if (place.value().kind != frontends::OutputPlace::Kind::device && place.value().is_open_as(descriptor))
                return frontends::Error(std::string(output.option) + " " + *output.path + " is where " + stream +
                                        " goes, which takes " + takes);
        places.emplace_back(&output, place.release_value());
    }
    for (const auto& [output, place] : places) {
        frontends::ErrorOr<frontends::OutputFile> created = frontends::OutputFile::create(place);
        if (created.is_error()) return created.error();
        output->file->emplace(created.release_value());
    }
    return files;
}

// A signal caught before the run began: nothing is written.
int report_stop_before_the_run()
{
    const int signal_number = frontends::interruption();
    app::tell_user(std::string("stopped by ") + strsignal(signal_number));
    return 128 + signal_number;
}

}  // namespace

int main(int argc, char** argv)
{
    // Before anything opens a file, and the handlers before any output exists.
    const bool output_was_closed = fill_closed_standard_descriptors();
    frontends::catch_interruptions();

    const frontends::ErrorOr<app::CommandLine> command_line = app::parse_command_line(argc, argv);
    if (frontends::interruption() != 0) return report_stop_before_the_run();
    if (command_line.is_error()) return app::report_failure(command_line.error(), app::exit_usage);
    if (!command_line.value().options) return command_line.value().exit_status;
    const app::Options& options = *command_line.value().options;

    frontends::ErrorOr<OutputFiles> outputs = create_outputs(options);
    // Also while a FIFO's reader was awaited; what was created is removed.
    if (frontends::interruption() != 0) return report_stop_before_the_run();
    if (outputs.is_error()) return app::report_failure(outputs.error(), app::exit_usage);
    auto& [trace_file, record_file, screenshot_file] = outputs.value();

    // The signals were caught before the display opens, so that curses and SDL
    // leave them to us; a crash handler it put in is called after ours.
    app::OpenedDisplay display = app::open_display(options);
    frontends::keep_removing_temporaries();
    if (options.start_seconds && !display.front_end)
        return app::report_failure(
            frontends::Error("--start-at opens the run paused, which needs a window or a terminal, and neither could be opened"),
            app::exit_usage);

    std::optional<frontends::GifRecorder> recorder;
    if (record_file) recorder.emplace(std::move(*record_file), options.phosphor, options.record_shape, options.crystal,
                                      options.view);
    std::optional<frontends::ScreenshotRecorder> screenshot;
    if (screenshot_file) {
        std::optional<std::uint64_t> at_dots;
        if (options.screenshot_seconds) at_dots = options.crystal.dots(*options.screenshot_seconds);
        screenshot.emplace(std::move(*screenshot_file), options.phosphor, at_dots, options.crystal, options.view);
    }

    std::string report;
    frontends::RunEnded ending;
    {
        machine::Machine pc(options.speed, options.pacing, load_program, options.crystal);
        if (trace_file) pc.trace_to(trace_file->stream());
        // The report waits until the display has given the screen back.
        pc.set_console([&report](std::string_view text) { report += text; });
        // Headless, a scripted user ends the run; watched, the user at the screen does.
        const std::optional<std::uint64_t> cycles =
            display.display == app::Display::none ? options.cycles.value_or(1) : options.cycles;
        frontends::RunSession session(pc, display.front_end.get(), cycles);
        if (recorder) session.add_recorder(*recorder);
        if (screenshot) session.add_recorder(*screenshot);
        session.keep_from_text(options.keys);  // checked with the options
        if (options.start_seconds) session.seek(*options.start_seconds);
        ending = session.run(run_demonstration);
        pc.flush_trace();  // a failure stays on the stream, for the commit to tell
    }
    int exit_status = ending.exit_status;
    display.front_end.reset();
    frontends::keep_removing_temporaries();
    if (!ending.why.empty()) app::tell_user(ending.why);

    // A signal's status says more than a failed write, which is reported all the same.
    const auto output_failed = [&exit_status](const frontends::Error& error) {
        const int status = app::report_failure(error, app::exit_output_failed);
        if (exit_status == 0) exit_status = status;
    };
    const auto check = [&output_failed](const frontends::ErrorOr<void>& written) {
        if (written.is_error()) output_failed(written.error());
    };
    // A closed pipe is EPIPE here, SIGPIPE being ignored; a closed standard
    // output, though the null device stands in for it, fails as it would have.
    errno = 0;
    bool report_written = true;
    if (output_was_closed && !report.empty()) report_written = false, errno = EBADF;
    else if (!output_was_closed) report_written = std::fwrite(report.data(), 1, report.size(), stdout) == report.size();
    if (!report_written || std::fflush(stdout) != 0 || std::ferror(stdout))
        output_failed(frontends::Error(std::string("writing the report to standard output failed") +
                                       (errno != 0 ? std::string(": ") + std::strerror(errno) : "")));
    if (trace_file) check(trace_file->commit());  // fails, with the reason, if the trace's writes did
    if (recorder) check(recorder->finish());
    if (screenshot) check(screenshot->finish());
    // A signal while the outputs were being finished still ends the program as a signal does.
    if (const int signal_number = frontends::interruption(); signal_number != 0 && exit_status < 128)
        exit_status = 128 + signal_number;
    return exit_status;
}
