#pragma once

namespace frontends {

// The shape a recording's pixels have: the card's own, one GIF pixel for each
// (29:45, as the header's aspect byte says), or the monitor's, each card pixel
// a block of 2 x 3 nearly square GIF pixels, a 4:3 picture in any viewer.
enum class RecordingShape { card, monitor };

}  // namespace frontends
