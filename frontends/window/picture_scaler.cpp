/*
 * Scales in two passes: each changed source row is expanded to texels and stretched across into a
 * cached line, then each affected buffer row is mixed from one or two of those lines. The cache
 * keeps a line for each source row, so a buffer row between a changed and an unchanged row can be
 * mixed without expanding the unchanged one again. The buffer, layout, colours and size of a draw
 * are stored at its end and compared at the start of the next; a difference, or a call to
 * `forget`, rebuilds the sample tables and repaints everything.
 */
#include "frontends/window/picture_scaler.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace frontends {

namespace {

// Rows `upper` and `lower` mixed byte by byte, `weight` of 256 parts `lower`:
// the same as `mix_texels` on each pixel, in a form the compiler vectorises.
void mix_rows(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t weight, std::uint32_t* out, int count)
{
    // With no share of `lower` the row is a plain copy; samples with a single source row arrive
    // here this way.
    if (weight == 0) {
        std::memcpy(out, upper, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
        return;
    }
    const auto* a = reinterpret_cast<const std::uint8_t*>(upper);
    const auto* b = reinterpret_cast<const std::uint8_t*>(lower);
    auto* mixed = reinterpret_cast<std::uint8_t*>(out);
    // The shares sum to 256, so a mixed byte is at most 255 * 256 = 65280 before the shift and
    // fits 16 bits. Bytes 200 and 100 at weight 64 give (200 * 192 + 100 * 64) >> 8 = 175.
    const auto keep = static_cast<std::uint16_t>(256 - weight), share = static_cast<std::uint16_t>(weight);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count) * sizeof(std::uint32_t); ++i)
        mixed[i] = static_cast<std::uint8_t>((a[i] * keep + b[i] * share) >> 8);
}

// The card's picture as rows, changed where its frames since the last draw changed them.
class PictureRows : public TexelRows {
public:
    PictureRows(const machine::Picture& picture, const ChangedRows& changed, const TexelColours& colours,
                TexelExpander& expander)
        : picture_(picture), changed_(changed), colours_(colours), expander_(expander)
    {
    }
    int width() const override { return picture_.width; }
    int height() const override { return picture_.height; }
    bool row_changed(int y) const override { return changed_.row(y); }
    void expand_row(int y, std::uint32_t* out) override { expander_.expand_row(picture_, y, colours_, out); }

private:
    const machine::Picture& picture_;
    const ChangedRows& changed_;
    const TexelColours& colours_;
    TexelExpander& expander_;
};

}  // namespace

// Two channels at a time, each in 16 bits, so the order of channels is no matter.
std::uint32_t mix_texels(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    // `weight` runs from 0, which gives `a`, to 256, which gives `b`; above that `keep` would wrap
    // around.
    const std::uint32_t keep = 256 - weight;
    // Each sum stays within 255 * 256, so it cannot carry into the channel 16 bits above; the mask
    // drops the fractions after the shift.
    const std::uint32_t odd = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8 & 0x00FF00FFu;
    // These two channels are moved down before multiplying to make room, and the sum stays
    // unshifted because its high bytes already lie where the channels belong.
    const std::uint32_t even = ((a >> 8 & 0x00FF00FFu) * keep + (b >> 8 & 0x00FF00FFu) * weight) & 0xFF00FF00u;
    return odd | even;
}

void PictureScaler::redraw_rows(int top, int bottom)
{
    // A span of no height queues nothing.
    if (top < bottom) to_redraw_.push_back({top, bottom});
}

std::vector<PictureScaler::Sample> smoothing_samples(int shown, int count, int whole)
{
    const int blown = count * whole;
    std::vector<PictureScaler::Sample> samples(static_cast<std::size_t>(std::max(shown, 0)));
    // With no source pixels there is nothing to point at, so the samples keep their zero defaults.
    if (blown <= 0) return samples;
    for (int i = 0; i < shown; ++i) {
        // The centre of the shown pixel, measured in blown-up pixels from the centre of the first,
        // and clamped so that the edges repeat the border pixel. Two picture pixels shown as three
        // with `whole` 1 give 0, 0.5 and 1, so the middle one takes 128 parts of each.
        const double at = std::clamp((i + 0.5) * blown / shown - 0.5, 0.0, blown - 1.0);
        const int below = static_cast<int>(at), above = std::min(below + 1, blown - 1);
        PictureScaler::Sample& sample = samples[static_cast<std::size_t>(i)];
        sample.first = below / whole;
        // Rounding can reach 256, which means the second pixel alone; both mixers accept it, as
        // the kept share is then 0.
        sample.weight = static_cast<std::uint32_t>(std::lround((at - below) * 256));
        // A sample inside one picture pixel takes that pixel alone.
        sample.second = sample.weight == 0 || above / whole == sample.first ? sample.first : above / whole;
        // The drawing code tests `weight` alone to choose a plain copy, so a sample with one
        // source must carry 0.
        if (sample.second == sample.first) sample.weight = 0;
    }
    return samples;
}

std::vector<RowSpan> PictureScaler::draw(const machine::Picture& picture, const ChangedRows& changed,
                                         const PictureLayout& layout, const TexelColours& colours,
                                         const PixelBuffer& buffer)
{
    // The adapter holds references only and lives for this one call.
    PictureRows rows(picture, changed, colours, expander_);
    return draw(rows, layout, colours, buffer);
}

std::vector<RowSpan> PictureScaler::draw(TexelRows& source, const PictureLayout& layout, const TexelColours& colours,
                                         const PixelBuffer& buffer)
{
    const WindowRectangle& area = layout.destination;
    const int width = source.width(), height = source.height();
    // The sample tables and cached lines are right only for these same inputs. `drawn_` is false
    // before the first draw and after `forget`.
    const bool everything = !drawn_ || buffer != buffer_ || layout != layout_ || colours != colours_ ||
                            width != width_ || height != height_;
    if (everything) {
        columns_ = smoothing_samples(area.width, width, layout.whole_x);
        rows_ = smoothing_samples(area.height, height, layout.whole_y);
        texels_.assign(static_cast<std::size_t>(width), 0);
        lines_.assign(static_cast<std::size_t>(height) * columns_.size(), 0);
        // A full draw paints the letterbox here; later draws touch it only in rows queued by
        // `redraw_rows`.
        for (int y = 0; y < buffer.height; ++y) std::fill_n(buffer.row(y), buffer.width, colours.dark);
    }
    // Each changed row, scaled across once for all the buffer rows it reaches;
    // across exactly twice the picture's width each texel is simply doubled.
    std::vector<bool> changed(static_cast<std::size_t>(height), everything);
    const std::size_t line_length = columns_.size();
    // The length alone does not prove plain doubling: with `whole_x` 2 each sample falls on a
    // blown-up pixel and has weight 0, but with 1 the second column lies at 0.25 and needs mixing.
    const bool doubled = line_length == 2 * static_cast<std::size_t>(width) &&
                         std::all_of(columns_.begin(), columns_.end(), [](const Sample& s) { return s.weight == 0; });
    for (int y = 0; y < height; ++y) {
        if (!everything && !source.row_changed(y)) continue;
        changed[static_cast<std::size_t>(y)] = true;
        source.expand_row(y, texels_.data());
        std::uint32_t* line = lines_.data() + static_cast<std::size_t>(y) * line_length;
        if (doubled) {
            for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) line[2 * x] = line[2 * x + 1] = texels_[x];
            continue;
        }
        for (std::size_t x = 0; x < line_length; ++x) {
            const Sample& column = columns_[x];
            const std::uint32_t texel = texels_[static_cast<std::size_t>(column.first)];
            line[x] = column.weight == 0 ? texel : mix_texels(texel, texels_[static_cast<std::size_t>(column.second)], column.weight);
        }
    }
    // The rectangle may reach past the buffer when whole numbers do not fit: draw what is inside.
    const int left = std::max(0, area.x), right = std::min(buffer.width, area.x + area.width);
    const int top = std::max(0, area.y), bottom = std::min(buffer.height, area.y + area.height);
    // Rows drawn over since the last call, drawn again whatever changed.
    std::vector<bool> again(static_cast<std::size_t>(std::max(buffer.height, 0)), false);
    // Queued spans may overlap or reach past the buffer; the clamping and one flag for each row
    // take care of both.
    for (const RowSpan& span : to_redraw_)
        for (int y = std::max(0, span.top); y < std::min(buffer.height, span.bottom); ++y) again[static_cast<std::size_t>(y)] = true;
    to_redraw_.clear();
    std::vector<RowSpan> spans;
    // A full draw reports the whole buffer as one span, so the loop below adds none.
    if (everything) spans.push_back({0, buffer.height});
    for (int y = 0; y < buffer.height; ++y) {
        const bool inside = y >= top && y < bottom && left < right;
        // The samples count from the rectangle's top, which may lie above the buffer: with
        // `area.y` at -10, buffer row 0 uses sample 10.
        const Sample* row = inside ? &rows_[static_cast<std::size_t>(y - area.y)] : nullptr;
        const bool redrawn = !everything && again[static_cast<std::size_t>(y)];
        // A buffer row shows at most two picture rows, and a change in either is enough. `row` is
        // null outside the rectangle, so `inside` must be tested first.
        if (!redrawn && !(inside && (changed[static_cast<std::size_t>(row->first)] || changed[static_cast<std::size_t>(row->second)])))
            continue;
        auto* out = buffer.row(y);
        if (redrawn) {
            std::fill(out, out + (inside ? left : buffer.width), colours.dark);
            if (inside) std::fill(out + right, out + buffer.width, colours.dark);
        }
        if (inside) {
            const std::uint32_t* upper = lines_.data() + static_cast<std::size_t>(row->first) * line_length;
            const std::uint32_t* lower = lines_.data() + static_cast<std::size_t>(row->second) * line_length;
            // Skipping what lies left of the buffer keeps a cut picture in its place instead of
            // shifting it.
            const auto skipped = static_cast<std::size_t>(left - area.x);
            mix_rows(upper + skipped, lower + skipped, row->weight, out + left, right - left);
        }
        if (everything) continue;
        // Neighbouring rows join into one span: rows 4, 5 and 6 become [4, 7).
        if (!spans.empty() && spans.back().bottom == y)
            spans.back().bottom = y + 1;
        else
            spans.push_back({y, y + 1});
    }
    drawn_ = true;
    width_ = width;
    height_ = height;
    layout_ = layout;
    colours_ = colours;
    buffer_ = buffer;
    return spans;
}

}  // namespace frontends
