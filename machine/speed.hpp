#pragma once
// The processors the demonstration can run on, and how a run keeps pace
// with the wall clock.

namespace machine {

// pc: the 8088 at 4.77 MHz; at: the 80286 at 8 MHz; host: this computer's
// own speed, with the wall clock for its time.
enum class Speed { pc, at, host };

enum class Pacing { real_time, fast };

// How a run goes against the wall clock: a processor, and in real time
// `slowdown` wall seconds for each emulated one.
struct Pace {
    Speed speed = Speed::pc;
    Pacing pacing = Pacing::real_time;
    unsigned slowdown = 1;
    bool operator==(const Pace&) const = default;
};

}  // namespace machine
