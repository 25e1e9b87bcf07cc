#include "frontends/recording/gif_recorder.hpp"

#include <algorithm>
#include <array>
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

// The smallest rectangle holding every pixel in which one plane of the two pictures differs.
Rectangle changed_rectangle(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                            const machine::Picture& shape)
{
    Rectangle changed{shape.width, shape.height, 0, 0};
    for (int y = 0; y < shape.height; ++y) {
        const std::uint8_t* a = before.data() + static_cast<std::size_t>(y * shape.stride);
        const std::uint8_t* b = after.data() + static_cast<std::size_t>(y * shape.stride);
        if (std::memcmp(a, b, static_cast<std::size_t>(shape.stride)) == 0) continue;
        int first = 0, last = shape.stride - 1;
        while (a[first] == b[first]) ++first;
        while (a[last] == b[last]) --last;
        const int left = first * 8 + __builtin_clz(static_cast<unsigned>(a[first] ^ b[first])) - 24;
        const int right = last * 8 + 8 - __builtin_ctz(static_cast<unsigned>(a[last] ^ b[last]));
        changed = {std::min(changed.left, left), std::min(changed.top, y), std::max(changed.right, right), y + 1};
    }
    return changed;
}

// Where either the lit or the intense pixels differ.
Rectangle changed_rectangle(const machine::Picture& before, const machine::Picture& after)
{
    const Rectangle lit = changed_rectangle(before.bits, after.bits, after);
    const Rectangle intense = changed_rectangle(before.intense, after.intense, after);
    if (lit.empty()) return intense;
    if (intense.empty()) return lit;
    return {std::min(lit.left, intense.left), std::min(lit.top, intense.top), std::max(lit.right, intense.right),
            std::max(lit.bottom, intense.bottom)};
}

// Palette entries: black, the phosphor, its intense tint, and the index
// that leaves a pixel as shown (a GIF palette holds a power of two; four
// entries take the smallest code size there is, 2 bits).
constexpr int palette_size = 4;
constexpr int colour_resolution = 2;  // bits a palette index takes
constexpr GifPixelType unchanged = 3;

// Each bit of a byte as a byte of its own, 0 or 1, the leftmost pixel first.
constexpr auto bytes_of_bits = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        for (int pixel = 0; pixel < 8; ++pixel) table[byte][pixel] = (byte >> (7 - pixel)) & 1;
    return table;
}();

// The palette indices of row y's pixels in the picture's bytes `first` to
// `end`, eight at a time (a lit pixel 1, 2 if intense, 0 if dark): reading
// the pixels is most of a recording's time.
void put_indices(const machine::Picture& picture, int y, int first, int end, GifPixelType* out)
{
    const auto row = static_cast<std::size_t>(y * picture.stride);
    for (auto byte = row + static_cast<std::size_t>(first); byte < row + static_cast<std::size_t>(end); ++byte, out += 8) {
        std::uint64_t lit = 0, intense = 0;
        std::memcpy(&lit, bytes_of_bits[picture.bits[byte]].data(), 8);
        std::memcpy(&intense, bytes_of_bits[picture.intense[byte]].data(), 8);
        const std::uint64_t indices = lit + (lit & intense);  // no byte carries into the next
        std::memcpy(out, &indices, 8);
    }
}

// The header's pixel aspect byte, 64 times width over height less 15, for a
// pixel `across` wide and `down` tall.
GifByteType aspect_byte(double across, double down) { return static_cast<GifByteType>(std::lround(across * 64 / down - 15)); }

// The card's pixel: 720 of them across a 4:3 screen's width, 348 down its height.
constexpr double card_pixel_width = 29, card_pixel_height = 45;

int write_to_stream(GifFileType* gif, const GifByteType* bytes, int length)
{
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(length), static_cast<std::FILE*>(gif->UserData)));
}

}  // namespace

void fit_picture(const machine::Picture& picture, int width, int height, machine::Picture& fitted)
{
    if (fitted.width != width || fitted.height != height) {
        fitted.resize(width, height);
    } else {
        std::fill(fitted.bits.begin(), fitted.bits.end(), std::uint8_t{0});
        std::fill(fitted.intense.begin(), fitted.intense.end(), std::uint8_t{0});
    }
    const int rows = std::min(height, picture.height);
    const int bytes = std::min(fitted.stride, picture.stride);
    for (auto [from, to] : {std::pair{&picture.bits, &fitted.bits}, std::pair{&picture.intense, &fitted.intense}}) {
        for (int y = 0; y < rows; ++y)
            std::memcpy(to->data() + static_cast<std::size_t>(y * fitted.stride),
                        from->data() + static_cast<std::size_t>(y * picture.stride), static_cast<std::size_t>(bytes));
        if (picture.width < width && picture.width % 8 != 0)  // bits past a narrower picture's edge are not its pixels
            for (int y = 0; y < rows; ++y)
                (*to)[static_cast<std::size_t>(y * fitted.stride + picture.width / 8)] &=
                    static_cast<std::uint8_t>(0xFF00 >> (picture.width % 8));
    }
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

GifRecorder::~GifRecorder()
{
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

void GifRecorder::fail(const char* what)
{
    if (!failure_) failure_ = Error("writing " + file_.target() + " failed: " + what);
}

void GifRecorder::start()
{
    int status = 0;
    gif_ = EGifOpen(file_.stream(), write_to_stream, &status);
    if (gif_ == nullptr) return fail(GifErrorString(status));
    EGifSetGifVersion(gif_, true);  // the loop and delays need GIF89a
    gif_->AspectByte = aspect_byte(card_pixel_width / block_width_, card_pixel_height / block_height_);
    GifColorType colours[palette_size] = {};
    for (const machine::Level level : {machine::Level::normal, machine::Level::intense}) {
        const Colour colour = level_colour(phosphor_, level);
        colours[static_cast<int>(level)] = {colour.red, colour.green, colour.blue};
    }
    ColorMapObject* palette = GifMakeMapObject(palette_size, colours);
    const int put = EGifPutScreenDesc(gif_, width_ * block_width_, height_ * block_height_, colour_resolution, 0, palette);
    GifFreeMapObject(palette);
    if (put == GIF_ERROR) return fail(GifErrorString(gif_->Error));
    // NETSCAPE2.0 block: loop count 0, for ever.
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop_forever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof application, application) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof loop_forever, loop_forever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        fail(GifErrorString(gif_->Error));
}

void GifRecorder::on_frame(const machine::Frame& frame)
{
    if (failure_) return;
    if (!origin_dots_) origin_dots_ = frame.end_dots;
    const std::uint64_t since = frame.end_dots - *origin_dots_;
    latest_ = static_cast<std::int64_t>((since + dots_per_hundredth_ / 2) / dots_per_hundredth_);
    // Graphics frames are shorter than the recording: fitted once, into a buffer kept for it.
    const machine::Picture& picture = views_.picture_of(frame);
    const bool fits = picture.width == width_ && picture.height == height_;
    if (!fits) fit_picture(picture, width_, height_, fitted_);
    const machine::Picture& shown = fits ? picture : fitted_;
    if (frames_written_ == 0 && pending_.bits.empty()) {
        pending_ = shown;
        pending_start_ = latest_;
        return;
    }
    if (shown == pending_) return;
    // A change too soon after the last takes its place, keeping its start: no
    // frame is shorter than viewers will show, and no time is lost.
    if (latest_ - pending_start_ >= shortest_delay) {
        put_pending(latest_ - pending_start_);
        pending_start_ = latest_;
    }
    pending_.bits = shown.bits;  // the same size: copied without a new allocation
    pending_.intense = shown.intense;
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
    Rectangle changed = first ? Rectangle{0, 0, width_, height_} : changed_rectangle(shown_, pending_);
    if (changed.empty()) changed = {0, 0, 1, 1};  // a frame needs a pixel; this one repeats what is shown

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = first ? NO_TRANSPARENT_COLOR : unchanged;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    const int across = changed.right - changed.left;
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR ||
        EGifPutImageDesc(gif_, changed.left * block_width_, changed.top * block_height_, across * block_width_,
                         (changed.bottom - changed.top) * block_height_, false, nullptr) == GIF_ERROR)
        return fail(GifErrorString(gif_->Error));
    // The rectangle's pixels within whole bytes of the pictures, from `skip` on.
    const int first_byte = changed.left / 8, end_byte = (changed.right + 7) / 8;
    const auto skip = static_cast<std::size_t>(changed.left % 8);
    std::vector<GifPixelType> now(static_cast<std::size_t>((end_byte - first_byte) * 8)), before(now.size()),
        row(static_cast<std::size_t>(across * block_width_));
    GifPixelType previous = unchanged;
    for (int y = changed.top; y < changed.bottom; ++y) {
        put_indices(pending_, y, first_byte, end_byte, now.data());
        put_indices(shown_, y, first_byte, end_byte, before.data());
        for (std::size_t x = 0; x < static_cast<std::size_t>(across); ++x) {
            const GifPixelType pixel = now[skip + x];
            const GifPixelType sent = first || pixel == previous || pixel != before[skip + x] ? pixel : unchanged;
            if (block_width_ == 1) row[x] = sent;
            else std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(x) * block_width_, block_width_, sent);
            previous = sent;
        }
        for (int repeat = 0; repeat < block_height_; ++repeat)
            if (EGifPutLine(gif_, row.data(), static_cast<int>(row.size())) == GIF_ERROR)
                return fail(GifErrorString(gif_->Error));
    }
    shown_.bits = pending_.bits;
    shown_.intense = pending_.intense;
    ++frames_written_;
}

ErrorOr<void> GifRecorder::finish()
{
    if (!pending_.bits.empty()) {
        // The last frame stays up for the one frame the card showed it, at least.
        put_pending(std::max<std::int64_t>(shortest_delay, latest_ + shortest_delay - pending_start_));
        pending_.bits.clear();
    }
    if (gif_ != nullptr) {
        int status = 0;
        // EGifCloseFile writes the trailer and frees the handle; the stream stays ours.
        if (EGifCloseFile(gif_, &status) == GIF_ERROR) fail(GifErrorString(status));
        gif_ = nullptr;
    }
    if (failure_) {
        file_.discard();
        return *failure_;
    }
    return file_.commit();
}

}  // namespace frontends
