#pragma once
// The card's picture scaled on the processor into a buffer of 32-bit pixels,
// looking as the window's texture path draws it: blown up by whole numbers,
// so that every row is equally tall, then smoothed linearly into the
// layout's rectangle. Only the buffer rows that a changed picture row
// reaches are drawn again, which is what keeps a window on a computer
// without a graphics processor cheap.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontends/common/changed_rows.hpp"
#include "frontends/common/picture_texels.hpp"
#include "frontends/window/afterglow.hpp"
#include "frontends/window/window_layout.hpp"
#include "machine/picture.hpp"

namespace frontends {

// Pixels of four 8-bit channels, in any order, rows `pitch` bytes apart.
struct PixelBuffer {
    void* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
    std::uint32_t* row(int y) const
    {
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
    }
    bool operator==(const PixelBuffer&) const = default;
};

struct RowSpan {
    int top = 0, bottom = 0;  // buffer rows [top, bottom)
    bool operator==(const RowSpan&) const = default;
};

// The rows a scaler draws: the card's picture, or its afterglow.
class TexelRows {
public:
    virtual ~TexelRows() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Row `y` may differ from what the last draw was given.
    virtual bool row_changed(int y) const = 0;
    // Writes row `y` as `width()` texels, in the colours the draw was given, at `out`.
    virtual void expand_row(int y, std::uint32_t* out) = 0;
};

// The afterglow as rows, in the colours of `ramp`.
class GlowRows : public TexelRows {
public:
    GlowRows(const Afterglow& afterglow, const GlowRamp& ramp) : afterglow_(afterglow), ramp_(ramp) {}
    int width() const override { return afterglow_.width(); }
    int height() const override { return afterglow_.height(); }
    bool row_changed(int y) const override { return afterglow_.row_changed(y); }
    void expand_row(int y, std::uint32_t* out) override { afterglow_.expand_row(y, ramp_, out); }

private:
    const Afterglow& afterglow_;
    const GlowRamp& ramp_;
};

class PictureScaler {
public:
    // Draws `picture` where `layout` puts it in `buffer` and returns the rows
    // drawn: all of them, the letterbox too, after `forget` or when the
    // buffer, the layout, the colours or the picture's size changed since the
    // last call; else only those showing picture rows that `changed` since.
    std::vector<RowSpan> draw(const machine::Picture& picture, const ChangedRows& changed, const PictureLayout& layout,
                              const TexelColours& colours, const PixelBuffer& buffer);
    // The same for rows from elsewhere: all of them after a change of size, or
    // of what `draw` compares; else those that say they changed.
    std::vector<RowSpan> draw(TexelRows& rows, const PictureLayout& layout, const TexelColours& colours,
                              const PixelBuffer& buffer);
    // The buffer no longer holds what was drawn into it.
    void forget() { drawn_ = false; }
    // Rows [top, bottom) of the buffer no longer hold the picture (something
    // was drawn over them): the next draw draws them again, letterbox too.
    void redraw_rows(int top, int bottom);

    // Where smoothing takes a shown pixel from: two picture pixels, and the
    // second's share out of 256.
    struct Sample {
        int first = 0, second = 0;
        std::uint32_t weight = 0;
        bool operator==(const Sample&) const = default;
    };

private:
    bool drawn_ = false;
    int width_ = 0, height_ = 0;  // of the rows last drawn
    PictureLayout layout_;
    TexelColours colours_;
    PixelBuffer buffer_;
    std::vector<Sample> columns_, rows_;  // for each column and row of the layout's rectangle
    std::vector<std::uint32_t> texels_;   // one picture row
    std::vector<std::uint32_t> lines_;    // each picture row scaled across, as wide as the rectangle
    std::vector<RowSpan> to_redraw_;      // buffer rows to draw again whatever changed
    TexelExpander expander_;
};

// `a` and `b` mixed channel by channel, `weight` of 256 parts `b`, in
// whatever order the four 8-bit channels come.
std::uint32_t mix_texels(std::uint32_t a, std::uint32_t b, std::uint32_t weight);

// The samples for `shown` pixels made from `count` picture pixels blown up
// `whole` times: the texel-centre rule of linear filtering, as the renderers use.
std::vector<PictureScaler::Sample> smoothing_samples(int shown, int count, int whole);

}  // namespace frontends
