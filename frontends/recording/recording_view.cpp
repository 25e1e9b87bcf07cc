/*
 * Turns a card picture and its memory into the view chosen, doing no more drawing than that view
 * needs. The card's view passes the caller's picture through, the banks' view draws one buffer,
 * and the combined view joins the fitted picture and the banks row by row in a third.
 */
#include "frontends/recording/recording_view.hpp"

#include <cstring>

#include "frontends/recording/gif_recorder.hpp"

namespace frontends {

RecordingView next_view(RecordingView view)
{
    switch (view) {
    case RecordingView::card: return RecordingView::banks;
    case RecordingView::banks: return RecordingView::both;
    case RecordingView::both: return RecordingView::card;
    }
    return RecordingView::card;
}

const machine::Picture& ViewDrawer::picture_of(const machine::Picture& picture, std::span<const std::uint8_t> memory)
{
    // This returns a reference to the caller's own picture, so it lives as long as that does.
    if (view_ == RecordingView::card) return picture;
    machine::draw_bank_view(memory, banks_);
    if (view_ == RecordingView::banks) return banks_;
    fit_picture(picture, both_view_picture_width, both_view_height, fitted_);
    // The buffer keeps its size between calls, so later frames skip the resize.
    if (both_.width != both_view_width || both_.height != both_view_height) both_.resize(both_view_width, both_view_height);
    // Both halves start on a byte: each row is the picture's bytes, then the banks'.
    for (int y = 0; y < both_view_height; ++y) {
        const auto row = static_cast<std::size_t>(y);
        const auto into = row * static_cast<std::size_t>(both_.stride);
        const auto left = static_cast<std::size_t>(fitted_.stride), right = static_cast<std::size_t>(banks_.stride);
        std::memcpy(both_.bits.data() + into, fitted_.bits.data() + row * left, left);
        std::memcpy(both_.intense.data() + into, fitted_.intense.data() + row * left, left);
        std::memcpy(both_.bits.data() + into + left, banks_.bits.data() + row * right, right);
    }
    return both_;
}

}  // namespace frontends
