#include "frontends/recording/gif_recorder.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

namespace frontends {

namespace {

struct Rectangle {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool empty() const { return right <= left || bottom <= top; }
};

// The first byte in which `a` and `b` differ, eight at a time; `length` where none does.
int first_difference(const std::uint8_t* a, const std::uint8_t* b, int length)
{
    int at = 0;
    for (std::uint64_t x, y; at + 8 <= length; at += 8) {
        std::memcpy(&x, a + at, 8);
        std::memcpy(&y, b + at, 8);
        if (x != y) return at + __builtin_ctzll(x ^ y) / 8;
    }
    while (at < length && a[at] == b[at]) ++at;
    return at;
}

// The last byte in which `a` and `b` differ, eight at a time, where they do differ.
int last_difference(const std::uint8_t* a, const std::uint8_t* b, int length)
{
    int end = length;
    for (std::uint64_t x, y; end >= 8; end -= 8) {
        std::memcpy(&x, a + end - 8, 8);
        std::memcpy(&y, b + end - 8, 8);
        if (x != y) return end - 8 + (63 - __builtin_clzll(x ^ y)) / 8;
    }
    while (a[end - 1] == b[end - 1]) --end;
    return end - 1;
}

// The smallest rectangle holding every pixel in which one plane of the two
// pictures differs, in the rows `rows` marks (the others are the same).
Rectangle changed_rectangle(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                            const machine::Picture& shape, const std::vector<std::uint8_t>& rows)
{
    Rectangle changed{shape.width, shape.height, 0, 0};
    for (int y = 0; y < shape.height; ++y) {
        if (rows[static_cast<std::size_t>(y)] == 0) continue;
        const std::uint8_t* a = before.data() + static_cast<std::size_t>(y * shape.stride);
        const std::uint8_t* b = after.data() + static_cast<std::size_t>(y * shape.stride);
        const int first = first_difference(a, b, shape.stride);
        if (first == shape.stride) continue;
        const int last = last_difference(a, b, shape.stride);
        const int left = first * 8 + __builtin_clz(static_cast<unsigned>(a[first] ^ b[first])) - 24;
        const int right = last * 8 + 8 - __builtin_ctz(static_cast<unsigned>(a[last] ^ b[last]));
        changed = {std::min(changed.left, left), std::min(changed.top, y), std::max(changed.right, right), y + 1};
    }
    return changed;
}

// Where either the lit or the intense pixels differ; the intense ones only
// where either picture may have any.
Rectangle changed_rectangle(const machine::Picture& before, const machine::Picture& after, const std::vector<std::uint8_t>& rows,
                            bool intense_pixels)
{
    const Rectangle lit = changed_rectangle(before.bits, after.bits, after, rows);
    if (!intense_pixels) return lit;
    const Rectangle intense = changed_rectangle(before.intense, after.intense, after, rows);
    if (lit.empty()) return intense;
    if (intense.empty()) return lit;
    return {std::min(lit.left, intense.left), std::min(lit.top, intense.top), std::max(lit.right, intense.right),
            std::max(lit.bottom, intense.bottom)};
}

// Palette entries: black, the phosphor, its intense tint, and the index
// that leaves a pixel as shown (four entries take the smallest code size
// there is, 2 bits).
constexpr std::uint8_t unchanged = 3;
static_assert(GifEncoder::palette_size == 4);

// Eight bytes of a row of a plane from its byte `at` on, as a word with the
// leftmost pixel in its top bit; zero past the row's `end`.
std::uint64_t word_of(const std::vector<std::uint8_t>& plane, std::size_t at, std::size_t end)
{
    std::uint64_t word = 0;
    if (at + 8 <= end) std::memcpy(&word, plane.data() + at, 8);
    else if (at < end) std::memcpy(&word, plane.data() + at, end - at);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

// Whether row y's bytes `first` to `end` are the same in both pictures.
bool row_unchanged(const machine::Picture& now, const machine::Picture& before, int y, int first, int end)
{
    const auto at = static_cast<std::size_t>(y * now.stride + first), length = static_cast<std::size_t>(end - first);
    return std::memcmp(now.bits.data() + at, before.bits.data() + at, length) == 0 &&
           std::memcmp(now.intense.data() + at, before.intense.data() + at, length) == 0;
}

// Row y's pixels `left` to `right` (exclusive) as they are sent, as runs of
// one index into `runs`; `previous` is the index sent last, carried from row
// to row. A pixel whose index changed (lit or dark, or intense or not while
// lit) is sent in it, and so is an unchanged one of the index sent last,
// which keeps a run going; any other is transparent. So a run of one index
// goes on while the pixels are of it, changed or not, and a transparent one
// until a pixel changes: each run ends at the first set bit of a mask, found
// 64 pixels at a time. Every pixel of the `first` frame counts as changed;
// without `intense_pixels` in either picture their intense planes are not read.
void put_sent_runs(const machine::Picture& now, const machine::Picture& before, bool first, bool intense_pixels, int y,
                   int left, int right, std::uint8_t& previous, std::vector<SentRun>& runs)
{
    runs.clear();
    const auto row = static_cast<std::size_t>(y * now.stride), end = row + static_cast<std::size_t>(now.stride);
    int start = left;  // of the run of `previous` under way
    for (int word = left / 64; word * 64 < right; ++word) {
        const std::size_t at = row + 8 * static_cast<std::size_t>(word);
        const std::uint64_t lit = word_of(now.bits, at, end), was_lit = word_of(before.bits, at, end);
        const std::uint64_t intense = intense_pixels ? word_of(now.intense, at, end) : 0;
        const std::uint64_t was_intense = intense_pixels ? word_of(before.intense, at, end) : 0;
        const std::uint64_t changed = first ? ~std::uint64_t{0} : (lit ^ was_lit) | ((intense ^ was_intense) & lit & was_lit);
        // Where a run of each index ends: a pixel of another, or for the
        // unchanged index a changed pixel. Looked up, not chosen by branches
        // that are hard to foresee.
        const std::array<std::uint64_t, GifEncoder::palette_size> ends{lit, ~lit | intense, ~lit | ~intense, changed};
        for (int x = std::max(left, word * 64);;) {
            const std::uint64_t ahead = ends[previous] & (~std::uint64_t{0} >> (x % 64));
            if (ahead == 0) break;
            x = word * 64 + __builtin_clzll(ahead);
            if (x >= right) break;
            if (x > start) runs.push_back({x - start, previous});
            start = x;
            const std::uint64_t pixel = std::uint64_t{1} << (63 - x % 64);
            const auto index = static_cast<std::uint8_t>((lit & pixel ? 1 : 0) + (lit & intense & pixel ? 1 : 0));
            const bool sent = (previous == unchanged) | ((changed & pixel) != 0);
            previous = sent ? index : unchanged;
        }
    }
    if (right > start) runs.push_back({right - start, previous});
}

// The header's pixel aspect byte, 64 times width over height less 15, for a
// pixel `across` wide and `down` tall.
std::uint8_t aspect_byte(double across, double down) { return static_cast<std::uint8_t>(std::lround(across * 64 / down - 15)); }

// The card's pixel: 720 of them across a 4:3 screen's width, 348 down its height.
constexpr double card_pixel_width = 29, card_pixel_height = 45;

// Row y of `picture`, cut or padded to the row of `fitted`, dark where it has no pixels.
void fit_row(const machine::Picture& picture, int y, machine::Picture& fitted)
{
    const int bytes = std::min(fitted.stride, picture.stride);
    for (auto [from, to] : {std::pair{&picture.bits, &fitted.bits}, std::pair{&picture.intense, &fitted.intense}}) {
        std::uint8_t* row = to->data() + static_cast<std::size_t>(y * fitted.stride);
        const int copied = y < picture.height ? bytes : 0;
        std::fill(row + copied, row + fitted.stride, std::uint8_t{0});
        if (copied == 0) continue;
        std::memcpy(row, from->data() + static_cast<std::size_t>(y * picture.stride), static_cast<std::size_t>(bytes));
        if (picture.width < fitted.width && picture.width % 8 != 0)  // bits past a narrower picture's edge are not its pixels
            row[picture.width / 8] &= static_cast<std::uint8_t>(0xFF00 >> (picture.width % 8));
    }
}

}  // namespace

void fit_picture(const machine::Picture& picture, int width, int height, machine::Picture& fitted)
{
    if (fitted.width != width || fitted.height != height) fitted.resize(width, height);
    for (int y = 0; y < height; ++y) fit_row(picture, y, fitted);
}

machine::Picture fit_picture(const machine::Picture& picture, int width, int height)
{
    if (picture.width == width && picture.height == height) return picture;
    machine::Picture fitted;
    fit_picture(picture, width, height, fitted);
    return fitted;
}

GifRecorder::GifRecorder(OutputFile file, Colour phosphor, RecordingShape shape, machine::DotClock dot_clock,
                         RecordingView view)
    : file_(std::move(file)), phosphor_(phosphor), dots_per_hundredth_(dot_clock.hz() / 100), views_(view)
{
    if (shape == RecordingShape::monitor) block_width_ = 2, block_height_ = 3;
    if (view == RecordingView::banks) width_ = machine::bank_view_width, height_ = machine::bank_view_height;
    if (view == RecordingView::both) width_ = both_view_width, height_ = both_view_height;
    shown_.resize(width_, height_);
    start();
}

void GifRecorder::start()
{
    std::array<GifEncoder::Colour, GifEncoder::palette_size> palette{};
    for (const machine::Level level : {machine::Level::normal, machine::Level::intense}) {
        const Colour colour = level_colour(phosphor_, level);
        palette[static_cast<std::size_t>(level)] = {colour.red, colour.green, colour.blue};
    }
    encoder_.header(bytes_, width_ * block_width_, height_ * block_height_,
                    aspect_byte(card_pixel_width / block_width_, card_pixel_height / block_height_), palette);
    encoder_.loop_forever(bytes_);
}

// What is coded goes to the file a frame at a time.
void GifRecorder::write_out()
{
    if (!failure_ && std::fwrite(bytes_.data(), 1, bytes_.size(), file_.stream()) != bytes_.size())
        failure_ = file_.write_failure();
    bytes_.clear();
}

void GifRecorder::on_frame(const machine::Frame& frame)
{
    if (failure_) return;
    if (!origin_dots_) origin_dots_ = frame.end_dots;
    const std::uint64_t since = frame.end_dots - *origin_dots_;
    latest_ = static_cast<std::int64_t>((since + dots_per_hundredth_ / 2) / dots_per_hundredth_);
    const machine::Picture& picture = views_.picture_of(frame);
    if (frames_written_ == 0 && pending_.bits.empty()) {
        pending_start_ = latest_;
    } else if (differs(frame, picture)) {
        // A change too soon after the last takes its place, keeping its start: no
        // frame is shorter than viewers will show, and no time is lost.
        if (latest_ - pending_start_ >= shortest_delay) {
            put_pending(latest_ - pending_start_);
            pending_start_ = latest_;
        }
    } else if (picture.width == pending_.width && picture.height == pending_.height) {
        return;
    }
    // Only text lights the intense level (a view of the card's memory is taken as it comes).
    pending_intense_ = frame.text != nullptr || views_.view() != RecordingView::card;
    if (views_.view() != RecordingView::card) {
        pending_ = picture;  // the same size: copied without a new allocation
        return;
    }
    keep_changed_rows(frame, pending_);
    changed_.add(frame);
}

// The card's picture is compared in the rows the frame says it changed; a
// view of the card's memory, whose bytes change where the picture may not,
// is compared whole, and a change of size as fitted to the recording.
bool GifRecorder::differs(const machine::Frame& frame, const machine::Picture& picture) const
{
    if (picture.width != pending_.width || picture.height != pending_.height)
        return fit_picture(picture, width_, height_) != fit_picture(pending_, width_, height_);
    if (views_.view() != RecordingView::card) return picture != pending_;
    for (int y = 0; y < picture.height; ++y)
        if (frame.row_changed(y) && !row_unchanged(picture, pending_, y, 0, picture.stride)) return true;
    return false;
}

// A frame's delay holds 655.35 s at most: a picture that stands longer is
// sent again, unchanged, for the rest of its time.
void GifRecorder::put_pending(std::int64_t delay)
{
    while (delay > longest_delay) {
        const std::int64_t part = delay - longest_delay < shortest_delay ? longest_delay - shortest_delay : longest_delay;
        put_frame(static_cast<int>(part));
        delay -= part;
    }
    put_frame(static_cast<int>(delay));
}

// Unchanged pixels are sent transparent, but an unchanged pixel of the colour
// just sent is sent in it, which keeps a run of one index going: the longer
// runs are what LZW compresses.
void GifRecorder::put_frame(int delay)
{
    if (failure_) return;
    const bool first = frames_written_ == 0;  // nothing is shown under it
    // Only the rows the frames since the last one written changed can differ
    // from what is shown: all of them after a change of size, and in a view
    // of the card's memory.
    const bool whole = first || views_.view() != RecordingView::card || pending_.width != written_width_ ||
                       pending_.height != written_height_;
    rows_.assign(static_cast<std::size_t>(height_), whole);
    for (int y = 0; !whole && y < std::min(height_, pending_.height); ++y) rows_[static_cast<std::size_t>(y)] = changed_.row(y);
    // A picture of another size than the recording's is fitted to it in those
    // rows; one only shorter (graphics in a recording of text's height) is
    // read as it is while the rows past its end cannot change.
    const bool fits = pending_.width == width_ && (pending_.height == height_ || (!whole && pending_.height < height_));
    if (!fits && (fitted_.width != width_ || fitted_.height != height_)) fitted_.resize(width_, height_);
    for (int y = 0; !fits && y < height_; ++y)
        if (rows_[static_cast<std::size_t>(y)] != 0) fit_row(pending_, y, fitted_);
    const machine::Picture& now = fits ? pending_ : fitted_;
    const bool intense_pixels = shown_intense_ || pending_intense_;
    Rectangle changed = first ? Rectangle{0, 0, width_, height_} : changed_rectangle(shown_, now, rows_, intense_pixels);
    if (changed.empty()) changed = {0, 0, 1, 1};  // a frame needs a pixel; this one repeats what is shown

    const int across = changed.right - changed.left;
    encoder_.begin_frame(bytes_, {changed.left * block_width_, changed.top * block_height_, across * block_width_,
                                  (changed.bottom - changed.top) * block_height_, delay,
                                  first ? std::nullopt : std::optional<std::uint8_t>(unchanged)});
    // The bytes of the pictures that hold the rectangle's pixels.
    const int first_byte = changed.left / 8, end_byte = (changed.right + 7) / 8;
    std::uint8_t previous = unchanged;
    // A run that goes on from one row to the next, or into a row's repeat,
    // goes to the coder whole.
    std::uint8_t run_index = unchanged;
    std::size_t run_length = 0;
    const auto send_run = [&](std::uint8_t index, std::size_t length) {
        if (index != run_index) {
            if (run_length > 0) encoder_.put_run(run_index, run_length);
            run_index = index, run_length = 0;
        }
        run_length += length;
    };
    const std::size_t sent_width = static_cast<std::size_t>(across * block_width_);
    for (int y = changed.top; y < changed.bottom; ++y) {
        if (!first && previous == unchanged &&
            (rows_[static_cast<std::size_t>(y)] == 0 || row_unchanged(now, shown_, y, first_byte, end_byte))) {
            send_run(unchanged, sent_width * static_cast<std::size_t>(block_height_));
            continue;
        }
        put_sent_runs(now, shown_, first, intense_pixels, y, changed.left, changed.right, previous, runs_);
        for (int repeat = 0; repeat < block_height_; ++repeat)
            for (const SentRun& run : runs_) send_run(run.index, static_cast<std::size_t>(run.length * block_width_));
    }
    if (run_length > 0) encoder_.put_run(run_index, run_length);
    encoder_.end_frame();
    write_out();
    // What is shown now differs from the frame only inside the rectangle.
    for (int y = changed.top; y < changed.bottom; ++y) {
        if (rows_[static_cast<std::size_t>(y)] == 0) continue;
        const auto at = static_cast<std::ptrdiff_t>(y * now.stride + first_byte);
        const auto bytes = static_cast<std::ptrdiff_t>(end_byte - first_byte);
        std::copy_n(now.bits.begin() + at, bytes, shown_.bits.begin() + at);
        std::copy_n(now.intense.begin() + at, bytes, shown_.intense.begin() + at);
    }
    shown_intense_ = pending_intense_;
    changed_.clear();
    written_width_ = pending_.width, written_height_ = pending_.height;
    ++frames_written_;
}

ErrorOr<void> GifRecorder::finish()
{
    if (!pending_.bits.empty()) {
        // The last frame stays up for the one frame the card showed it at
        // least, and then as long as it takes to read it.
        put_pending(std::max<std::int64_t>(shortest_delay, latest_ + shortest_delay - pending_start_) + last_frame_delay);
        pending_.bits.clear();
    }
    encoder_.trailer(bytes_);
    write_out();
    if (failure_) {
        file_.discard();
        return *failure_;
    }
    return file_.commit();
}

}  // namespace frontends
