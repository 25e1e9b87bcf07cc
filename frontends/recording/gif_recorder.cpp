#include "frontends/recording/gif_recorder.hpp"

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

namespace frontends {

namespace {

constexpr std::uint64_t dots_per_hundredth = machine::Card::dot_clock_hz / 100;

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

// Palette entries: black, the phosphor, its intense tint, and a spare black
// (a GIF palette holds a power of two).
constexpr int palette_size = 4;
constexpr int colour_resolution = 2;  // bits a palette index takes
GifPixelType palette_index(const machine::Picture& picture, int x, int y)
{
    if (!picture.lit(x, y)) return 0;
    return picture.bright(x, y) ? 2 : 1;
}

int write_to_stream(GifFileType* gif, const GifByteType* bytes, int length)
{
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(length), static_cast<std::FILE*>(gif->UserData)));
}

}  // namespace

machine::Picture fit_picture(const machine::Picture& picture, int width, int height)
{
    if (picture.width == width && picture.height == height) return picture;
    machine::Picture fitted;
    fitted.resize(width, height);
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
    return fitted;
}

GifRecorder::GifRecorder(OutputFile file, Colour phosphor) : file_(std::move(file)), phosphor_(phosphor)
{
    shown_.resize(width, height);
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
    GifColorType colours[palette_size] = {};
    for (const machine::Level level : {machine::Level::normal, machine::Level::intense}) {
        const Colour colour = level_colour(phosphor_, level);
        colours[static_cast<int>(level)] = {colour.red, colour.green, colour.blue};
    }
    ColorMapObject* palette = GifMakeMapObject(palette_size, colours);
    const int put = EGifPutScreenDesc(gif_, width, height, colour_resolution, 0, palette);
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
    latest_ = static_cast<std::int64_t>((since + dots_per_hundredth / 2) / dots_per_hundredth);
    const bool fits = frame.picture.width == width && frame.picture.height == height;
    if (frames_written_ == 0 && pending_.bits.empty()) {
        pending_ = fit_picture(frame.picture, width, height);
        pending_start_ = latest_;
        return;
    }
    if (fits ? frame.picture == pending_ : fit_picture(frame.picture, width, height) == pending_) return;
    // A change too soon after the last takes its place, keeping its start: no
    // frame is shorter than viewers will show, and no time is lost.
    if (latest_ - pending_start_ >= shortest_delay) {
        put_pending(latest_ - pending_start_);
        pending_start_ = latest_;
    }
    if (fits) {
        pending_.bits = frame.picture.bits;
        pending_.intense = frame.picture.intense;
    } else {
        pending_ = fit_picture(frame.picture, width, height);
    }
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

void GifRecorder::put_frame(int delay)
{
    if (failure_) return;
    Rectangle changed = frames_written_ == 0 ? Rectangle{0, 0, width, height} : changed_rectangle(shown_, pending_);
    if (changed.empty()) changed = {0, 0, 1, 1};  // a frame needs a pixel; this one repeats what is shown

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR ||
        EGifPutImageDesc(gif_, changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top,
                         false, nullptr) == GIF_ERROR)
        return fail(GifErrorString(gif_->Error));
    std::vector<GifPixelType> row(static_cast<std::size_t>(changed.right - changed.left));
    for (int y = changed.top; y < changed.bottom; ++y) {
        for (int x = changed.left; x < changed.right; ++x) row[static_cast<std::size_t>(x - changed.left)] = palette_index(pending_, x, y);
        if (EGifPutLine(gif_, row.data(), static_cast<int>(row.size())) == GIF_ERROR) return fail(GifErrorString(gif_->Error));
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
