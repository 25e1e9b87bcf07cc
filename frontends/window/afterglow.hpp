#pragma once
// The monitor phosphor's persistence, as the window shows it: a pixel the
// beam lights glows at once; one it leaves dark, or dimmer, fades
// exponentially towards its new level, so that a moving shape leaves a soft
// trail. Time is the card's: each frame's end advances the glow by that
// frame's length in emulated time, so a paused run's glow stands still and
// slow motion fades slowly, as the monitor would show those frames.
// Recordings, screenshots and the terminal keep the card's exact picture.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "frontends/common/phosphor.hpp"
#include "frontends/common/window_choices.hpp"
#include "machine/machine.hpp"

namespace frontends {

// A pixel's glow in 16 bits, so that a slow fade steps through every shade
// the colours have: black, the phosphor, its intense tint.
using Glow = std::uint16_t;
inline constexpr Glow glow_normal = 0x8000, glow_intense = 0xFFFF;

Glow glow_of(machine::Level level);

// What is left of a fade after `seconds` under `time_constant_seconds`,
// e^(-t/τ) in 65536ths, below 65536 so that every fade ends.
std::uint32_t glow_kept(double seconds, double time_constant_seconds);

// A pixel at `glow` one frame later, the beam driving it to `target`, with
// `kept` from `glow_kept`: up at once, or down by the exponential law; once
// less than the faintest colour step above its target, at the target.
Glow decay_glow(Glow glow, Glow target, std::uint32_t kept);

// Texels of each glow: black up to the phosphor, then on up to its intense
// tint, the three levels exactly as `level_colour` gives them.
class GlowRamp {
public:
    static constexpr int steps = 4096;  // one for every 16 of the glow's values

    GlowRamp() = default;
    GlowRamp(Colour phosphor, const std::function<std::uint32_t(Colour)>& texel_of);
    std::uint32_t operator[](Glow glow) const { return texels_[glow >> 4]; }
    // The colour the ramp gives `glow`, before it becomes a texel.
    static Colour colour_at(Colour phosphor, Glow glow);

private:
    std::array<std::uint32_t, steps> texels_{};
};

class Afterglow {
public:
    explicit Afterglow(double time_constant_seconds);

    // Takes the card's frame that ended `seconds` after the one before; true
    // when any pixel's glow changed. A picture of another size starts afresh.
    bool advance(const machine::Frame& frame, double seconds);
    int width() const { return width_; }
    int height() const { return height_; }
    Glow at(int x, int y) const { return glow_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + x]; }
    // Row `y`'s glow changed since `mark_drawn`.
    bool row_changed(int y) const { return changed_[static_cast<std::size_t>(y)]; }
    void mark_drawn();
    // Writes row `y` as `width()` texels of `ramp` at `out`.
    void expand_row(int y, const GlowRamp& ramp, std::uint32_t* out) const;

private:
    double time_constant_seconds_;
    int width_ = 0, height_ = 0;
    std::vector<Glow> glow_;
    std::vector<bool> changed_;  // each row, since the last drawing
    std::vector<bool> fading_;   // each row: some pixel is not yet at its target
    double kept_for_ = -1;       // the frame length `kept_` was worked out for
    std::uint32_t kept_ = 0;
    std::vector<Glow> targets_;  // one row's
    std::array<std::array<Glow, 8>, 256> normal_eight_{};  // a byte's eight targets, for each of its patterns
};

}  // namespace frontends
