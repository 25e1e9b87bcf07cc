#pragma once
// Redraws at most this often by the wall clock: in a fast run the card
// finishes frames far quicker than anyone can watch them.
#include <chrono>

namespace frontends {

class FramePacer {
public:
    // True when a redraw is due now; then the next one is due an interval later.
    bool due()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now < next_) return false;
        next_ = now + interval;
        return true;
    }
    // Whether due() would be true now, leaving it as it is.
    bool would_be_due() const { return std::chrono::steady_clock::now() >= next_; }

private:
    // A little under the card's 20 ms, so that a real-time run shows every frame.
    static constexpr auto interval = std::chrono::milliseconds(15);
    std::chrono::steady_clock::time_point next_{};
};

}  // namespace frontends
