#include "frontends/recording/screenshot_recorder.hpp"

#include <cstdio>

#include "frontends/recording/png_image.hpp"

namespace frontends {

namespace {

std::string seconds_text(std::uint64_t dots, machine::DotClock clock)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", clock.seconds(dots));
    return text;
}

}  // namespace

bool ScreenshotRecorder::wants_picture(std::uint64_t end_dots, bool video_enabled) const
{
    return at_dots_ ? end_dots <= *at_dots_ : video_enabled;
}

void ScreenshotRecorder::on_frame(const machine::Frame& frame)
{
    last_end_dots_ = frame.end_dots;
    if (at_dots_) {
        // A frame shows from its end until the next one ends.
        if (frame.end_dots > *at_dots_) passed_time_ = true;
        if (passed_time_) return;
    } else if (!frame.video_enabled) {
        return;  // a mode switch's dark frames are not pictures
    }
    last_ = views_.picture_of(frame);
    kept_ = true;
}

ErrorOr<void> ScreenshotRecorder::finish()
{
    std::string missing;
    if (!kept_) missing = at_dots_ ? "no frame had ended by then" : "the card never showed a picture";
    else if (at_dots_ && !passed_time_)
        missing = "the run ended at " + seconds_text(last_end_dots_, dot_clock_) + ", before " +
                  seconds_text(*at_dots_, dot_clock_);
    if (!missing.empty()) {
        file_.discard();
        return Error("no screenshot written to " + file_.target() + ": " + missing);
    }
    const std::optional<PixelShape> pixel =
        views_.view() == RecordingView::card ? std::nullopt : std::optional<PixelShape>(card_pixel);
    return write_png(file_, last_, phosphor_, pixel);
}

}  // namespace frontends
