/*
 * Copies a suitable frame's view as the run goes on and writes the PNG in finish. With no moment
 * chosen, each frame with video on replaces the one before; otherwise the moment object decides
 * which are taken.
 */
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
    return moment_ ? moment_->may_be(end_dots) : video_enabled;
}

void ScreenshotRecorder::on_frame(const machine::Frame& frame)
{
    // Noted before any return, so that finish can tell where the run ended even if its last frames
    // were not kept.
    last_end_dots_ = frame.end_dots;
    if (moment_) {
        if (!moment_->take(frame.end_dots)) return;
    } else if (!frame.video_enabled) {
        return;  // a mode switch's dark frames are not pictures
    }
    // A copy, since the view drawn is valid only until the next call.
    last_ = views_.picture_of(frame);
    kept_ = true;
}

ErrorOr<void> ScreenshotRecorder::finish()
{
    std::string missing;
    if (!kept_) missing = "the card never showed a picture";
    else if (moment_ && !moment_->passed())
        missing = "the run ended at " + seconds_text(last_end_dots_, dot_clock_) + ", before " +
                  seconds_text(moment_->at_dots(), dot_clock_);
    if (!missing.empty()) {
        file_.discard();
        return Error("no screenshot written to " + file_.target() + ": " + missing);
    }
    const std::optional<PixelShape> pixel =
        views_.view() == RecordingView::card ? std::nullopt : std::optional<PixelShape>(card_pixel);
    return write_png(file_, last_, phosphor_, pixel);
}

}  // namespace frontends
