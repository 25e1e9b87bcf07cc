#include "frontends/recording/screenshot_recorder.hpp"

#include "frontends/recording/png_image.hpp"

namespace frontends {

void ScreenshotRecorder::on_frame(const machine::Frame& frame)
{
    if (!frame.graphics || !frame.video_enabled) return;  // a mode switch's dark frames are not pictures
    if (last_.width == frame.picture.width && last_.height == frame.picture.height) last_.bits = frame.picture.bits;
    else last_ = frame.picture;
}

bool ScreenshotRecorder::finish(std::string& error)
{
    if (last_.bits.empty()) {
        error = "no screenshot written to " + file_.target() + ": the card never showed graphics";
        file_.discard();
        return false;
    }
    if (!write_png(file_.stream(), last_, phosphor_, error)) {
        error = file_.target() + ": " + error;
        file_.discard();
        return false;
    }
    return file_.commit(error);
}

}  // namespace frontends
