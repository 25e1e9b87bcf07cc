#pragma once
// The frame showing at an emulated moment, as --screenshot-at and the page's
// kept frames pick it: a frame shows from its end until the next one ends,
// so it is the last to end by the moment, known once a frame ends after it.
// Before the first frame has ended the card has shown nothing yet: a moment
// then (0 among them) takes the first frame, as a seek there shows it.
#include <cstdint>

namespace frontends {

class FrameAtMoment {
public:
    explicit FrameAtMoment(std::uint64_t at_dots) : at_dots_(at_dots) {}

    std::uint64_t at_dots() const { return at_dots_; }
    // A frame ending then may still be the one.
    bool may_be(std::uint64_t end_dots) const { return !passed_ && (end_dots <= at_dots_ || !taken_); }
    // Takes the frame ending at `end_dots`: true when it is the one so far,
    // whose picture the caller keeps.
    bool take(std::uint64_t end_dots)
    {
        if (passed_) return false;
        if (end_dots > at_dots_) passed_ = true;
        const bool first = !taken_;
        taken_ = true;
        return first || !passed_;
    }
    // A frame has ended after the moment: the last one taken is the one.
    bool passed() const { return passed_; }

private:
    std::uint64_t at_dots_;
    bool passed_ = false;
    bool taken_ = false;  // a frame has been
};

}  // namespace frontends
