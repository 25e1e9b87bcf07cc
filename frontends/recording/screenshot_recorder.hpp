#pragma once
// Keeps one frame the card showed, to write it as a PNG when the run ends:
// the last one with video on, or the one showing at a chosen emulated time;
// in the view chosen of it.
#include <cstdint>
#include <optional>

#include "frontends/common/error_or.hpp"
#include "frontends/common/frame_at_moment.hpp"
#include "frontends/common/phosphor.hpp"
#include "frontends/recording/output_file.hpp"
#include "frontends/recording/recording_view.hpp"
#include "machine/machine.hpp"

namespace frontends {

class ScreenshotRecorder : public machine::FrameObserver {
public:
    // `at_dots`: the emulated time, in ticks of the card's `dot_clock` since
    // power-on, of the frame wanted; unset for the last frame.
    ScreenshotRecorder(OutputFile file, Colour phosphor, std::optional<std::uint64_t> at_dots = std::nullopt,
                       machine::DotClock dot_clock = machine::crystal_16_000, RecordingView view = RecordingView::card)
        : file_(std::move(file)), phosphor_(phosphor), dot_clock_(dot_clock), views_(view)
    {
        if (at_dots) moment_.emplace(*at_dots);
    }

    void on_frame(const machine::Frame& frame) override;
    // Only a frame it may keep: one with video on, or one that ends by the chosen time.
    bool wants_picture(std::uint64_t end_dots, bool video_enabled) const override;
    // An error, with no file left, when there is no such frame to write or
    // writing failed.
    ErrorOr<void> finish();

private:
    OutputFile file_;
    Colour phosphor_;
    std::optional<FrameAtMoment> moment_;  // unset: the last frame
    machine::DotClock dot_clock_;
    ViewDrawer views_;
    machine::Picture last_;
    bool kept_ = false;  // `last_` holds a frame
    std::uint64_t last_end_dots_ = 0;
};

}  // namespace frontends
