#include "frontends/recording/screenshot_recorder.hpp"

#include "frontends/recording/png_image.hpp"

namespace frontends {

void ScreenshotRecorder::on_frame(const machine::Frame& frame)
{
    if (!frame.graphics || !frame.video_enabled) return;  // a mode switch's dark frames are not pictures
    if (last_.width == frame.picture.width && last_.height == frame.picture.height) last_.bits = frame.picture.bits;
    else last_ = frame.picture;
}

ErrorOr<void> ScreenshotRecorder::finish()
{
    if (last_.bits.empty()) {
        file_.discard();
        return Error("no screenshot written to " + file_.target() + ": the card never showed graphics");
    }
    if (const ErrorOr<void> written = write_png(file_.stream(), last_, phosphor_); written.is_error()) {
        file_.discard();
        return Error(file_.target() + ": " + written.error().message());
    }
    return file_.commit();
}

}  // namespace frontends
