#pragma once
// What a recording or a screenshot shows of each frame: the card's picture,
// the bank view of its memory (machine/bank_view.hpp), or both side by side.
#include <cstdint>
#include <span>

#include "machine/bank_view.hpp"
#include "machine/machine.hpp"
#include "machine/picture.hpp"

namespace frontends {

enum class RecordingView { card, banks, both };

// The view after `view` as a live front end cycles them: the card, the banks, both, the card again.
RecordingView next_view(RecordingView view);

// The picture's room in the `both` view: the card's picture at the top left,
// cut or padded to it, and the banks to its right.
inline constexpr int both_view_picture_width = 720;
inline constexpr int both_view_width = both_view_picture_width + machine::bank_view_width;
inline constexpr int both_view_height = machine::bank_view_height;
static_assert(both_view_picture_width % 8 == 0, "the banks start on a byte of the picture's rows");

// Draws a view of each frame, into buffers kept from one frame to the next.
class ViewDrawer {
public:
    explicit ViewDrawer(RecordingView view) : view_(view) {}

    RecordingView view() const { return view_; }
    // The view of `frame`: for the card's view the frame's own picture, else
    // one drawn here, valid until the next call.
    const machine::Picture& picture_of(const machine::Frame& frame) { return picture_of(frame.picture, frame.memory); }
    // The same of the card's `picture` and its `memory` (64 KiB).
    const machine::Picture& picture_of(const machine::Picture& picture, std::span<const std::uint8_t> memory);

private:
    RecordingView view_;
    machine::Picture banks_, fitted_, both_;
};

}  // namespace frontends
