#pragma once
// The command line: what to run, how fast, where the picture goes and what
// is written down.
#include <cstdint>
#include <optional>
#include <string>

#include "frontends/common/error_or.hpp"
#include "frontends/common/phosphor.hpp"
#include "frontends/common/window_choices.hpp"
#include "frontends/recording/recording_shape.hpp"
#include "frontends/recording/recording_view.hpp"
#include "machine/speed.hpp"

namespace app {

enum class Display { window, terminal, none };

struct Options {
    machine::Speed speed = machine::Speed::pc;
    machine::Pacing pacing = machine::Pacing::real_time;
    machine::DotClock crystal = machine::crystal_16_000;
    std::optional<Display> display;        // unset: the best one available
    std::optional<std::uint64_t> cycles;   // unset: 1 headless, else until a key
    std::string trace_path;
    std::string record_path;      // a GIF of every frame the card shows
    frontends::RecordingShape record_shape = frontends::RecordingShape::card;
    frontends::RecordingView view = frontends::RecordingView::card;  // of the recording and the screenshot
    std::string screenshot_path;  // a PNG of the last frame the card showed
    std::optional<double> screenshot_seconds;  // or of the frame showing at this emulated time
    frontends::Colour phosphor = frontends::green_phosphor;
    frontends::LayoutChoice layout;
    std::optional<double> afterglow_ms;  // the window's phosphor fades with this time constant; unset: no afterglow
    std::optional<double> start_seconds;  // the run opens paused at the frame showing then
    std::string keys;                     // what the PC receives, by frame, as --keys writes it
};

struct CommandLine {
    std::optional<Options> options;  // set when the run should go ahead
    int exit_status = 0;             // otherwise, what to leave with
};

// Parses the arguments; --help and --version print and ask to leave with 0;
// bad input is an error naming the problem.
frontends::ErrorOr<CommandLine> parse_command_line(int argc, char** argv);

}  // namespace app
