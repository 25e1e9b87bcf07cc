#pragma once
// Records every frame the card shows as a looping GIF in the phosphor's
// normal and intense colours on black. Each frame sends only the rectangle
// that changed, its unchanged pixels transparent; identical frames are
// merged, and the delays come from rounded cumulative timestamps, so the
// recording keeps the card's time however long it runs; the last frame is
// held a few seconds more, so that a viewer shows it long enough to be read.
#include <cstdint>
#include <optional>
#include <vector>

#include "frontends/common/changed_rows.hpp"
#include "frontends/common/error_or.hpp"
#include "frontends/common/phosphor.hpp"
#include "frontends/recording/gif_encoder.hpp"
#include "frontends/recording/output_file.hpp"
#include "frontends/recording/recording_shape.hpp"
#include "frontends/recording/recording_view.hpp"
#include "machine/machine.hpp"

namespace frontends {

// Pixels of a row as the recorder sends them, all of one palette index.
struct SentRun {
    int length;
    std::uint8_t index;
};

class GifRecorder : public machine::FrameObserver {
public:
    // The card view's size in the card's pixels holds both of its pictures,
    // 720 x 348 graphics at the top and 720 x 350 text; others are cut or
    // padded to it. The other views have their own sizes. The monitor's
    // shape makes each pixel a block of GIF pixels.
    static constexpr int width = 720;
    static constexpr int height = 350;
    // Viewers treat delays below two hundredths as "as slow as they like".
    static constexpr int shortest_delay = 2;
    static constexpr int longest_delay = 0xFFFF;  // the delay field's 16 bits
    // The last frame (a whole run's: the report) stays this long, as a
    // looping viewer would otherwise show it for a moment only.
    static constexpr int last_frame_delay = 500;

    // Its delays count the card's time, in ticks of `dot_clock`.
    GifRecorder(OutputFile file, Colour phosphor, RecordingShape shape = RecordingShape::card,
                machine::DotClock dot_clock = machine::crystal_16_000, RecordingView view = RecordingView::card);
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    void on_frame(const machine::Frame& frame) override;
    // Writes the last frame, closes the file and renames it onto the target;
    // an error, with no file left, when any write failed.
    ErrorOr<void> finish();

private:
    void start();
    // Whether the frame's `picture` (its view) is another than the pending one, as the recording shows them.
    bool differs(const machine::Frame& frame, const machine::Picture& picture) const;
    void put_pending(std::int64_t delay);  // in hundredths of a second
    void put_frame(int delay);
    void write_out();

    OutputFile file_;
    Colour phosphor_;
    std::uint64_t dots_per_hundredth_;  // exact for every crystal
    ViewDrawer views_;
    int width_ = width, height_ = height;  // the view's, in the card's pixels
    int block_width_ = 1, block_height_ = 1;  // GIF pixels for each card pixel
    GifEncoder encoder_;
    std::vector<std::uint8_t> bytes_;  // coded and not yet written
    std::vector<SentRun> runs_;  // of the row being sent
    std::optional<Error> failure_;  // the first write that failed; nothing is written after it
    machine::Picture shown_;    // what a viewer shows after the frames written so far
    machine::Picture pending_;  // the next frame to write, once its delay is known, at its own size
    machine::Picture fitted_;   // the pending frame fitted to the recording, when of another size
    bool shown_intense_ = false, pending_intense_ = false;  // whether either may have intense pixels
    ChangedRows changed_;       // the pending card picture's rows changed since the last frame written
    int written_width_ = 0, written_height_ = 0;  // the size of the pending picture last written
    std::vector<std::uint8_t> rows_;  // the rows of the frame being written that may differ from what is shown
    std::int64_t pending_start_ = 0;  // hundredths of a second since the first frame
    std::int64_t latest_ = 0;
    std::optional<std::uint64_t> origin_dots_;
    std::uint64_t frames_written_ = 0;
};

// `picture` cut or padded to width x height, dark where it has no pixels;
// into `fitted`, whose buffers are used again when they have that size.
void fit_picture(const machine::Picture& picture, int width, int height, machine::Picture& fitted);
machine::Picture fit_picture(const machine::Picture& picture, int width, int height);

}  // namespace frontends
