#include "frontends/window/afterglow.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace frontends {

namespace {

// Half of one 8-bit step from black to the brightest phosphor: a fade this
// close to its target looks the same as the target.
constexpr std::uint32_t unseen = glow_normal / 255 / 2;

std::uint8_t between(std::uint8_t from, std::uint8_t to, double share)
{
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * share));
}

}  // namespace

Glow glow_of(machine::Level level)
{
    switch (level) {
    case machine::Level::off: return 0;
    case machine::Level::normal: return glow_normal;
    case machine::Level::intense: break;
    }
    return glow_intense;
}

std::uint32_t glow_kept(double seconds, double time_constant_seconds)
{
    return static_cast<std::uint32_t>(std::clamp(std::round(65536 * std::exp(-seconds / time_constant_seconds)), 0.0, 65535.0));
}

Glow decay_glow(Glow glow, Glow target, std::uint32_t kept)
{
    if (glow <= target) return target;
    const std::uint32_t left = (static_cast<std::uint32_t>(glow - target) * kept) >> 16;
    return static_cast<Glow>(left < unseen ? target : target + left);
}

// The fade works in the colours' own steps, as the window mixes them when it
// smooths: in light it would need far more than 16 bits to reach black unseen.
Colour GlowRamp::colour_at(Colour phosphor, Glow glow)
{
    if (glow <= glow_normal) {
        const double share = static_cast<double>(glow) / glow_normal;
        return {between(0, phosphor.red, share), between(0, phosphor.green, share), between(0, phosphor.blue, share)};
    }
    const Colour bright = level_colour(phosphor, machine::Level::intense);
    const double share = static_cast<double>(glow - glow_normal) / (glow_intense - glow_normal);
    return {between(phosphor.red, bright.red, share), between(phosphor.green, bright.green, share),
            between(phosphor.blue, bright.blue, share)};
}

GlowRamp::GlowRamp(Colour phosphor, const std::function<std::uint32_t(Colour)>& texel_of)
{
    // Step i stands for the glows from 16 i up; its colour is that of i spread
    // over the whole range, so the first, the middle and the last are exactly
    // black, the phosphor and its intense tint.
    for (int step = 0; step < steps; ++step)
        texels_[static_cast<std::size_t>(step)] =
            texel_of(colour_at(phosphor, static_cast<Glow>(step * glow_intense / (steps - 1))));
}

bool Afterglow::advance(const machine::Picture& picture, double seconds)
{
    const auto row_length = static_cast<std::size_t>(picture.width);
    if (picture.width != width_ || picture.height != height_) {
        width_ = picture.width;
        height_ = picture.height;
        glow_.assign(row_length * static_cast<std::size_t>(height_), 0);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                glow_[static_cast<std::size_t>(y) * row_length + static_cast<std::size_t>(x)] =
                    glow_of(!picture.lit(x, y) ? machine::Level::off
                            : picture.bright(x, y) ? machine::Level::intense
                                                   : machine::Level::normal);
        changed_.assign(static_cast<std::size_t>(height_), true);
        fading_.assign(static_cast<std::size_t>(height_), false);
        picture_ = picture;
        return true;
    }
    if (seconds != kept_for_) {
        kept_ = glow_kept(seconds, time_constant_seconds_);
        kept_for_ = seconds;
    }
    bool any_changed = false;
    for (int y = 0; y < height_; ++y) {
        const auto offset = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.stride);
        const std::uint8_t* bits = picture.bits.data() + offset;
        const std::uint8_t* intense = picture.intense.data() + offset;
        const auto row = static_cast<std::size_t>(y);
        if (!fading_[row] && std::equal(bits, bits + picture.stride, picture_.bits.data() + offset) &&
            std::equal(intense, intense + picture.stride, picture_.intense.data() + offset))
            continue;
        Glow* glow = glow_.data() + row * row_length;
        bool changed = false, fading = false;
        for (int x = 0; x < width_; ++x) {
            const int mask = 0x80 >> (x & 7);
            const Glow target = (bits[x >> 3] & mask) == 0 ? 0 : (intense[x >> 3] & mask) != 0 ? glow_intense : glow_normal;
            const Glow next = decay_glow(glow[x], target, kept_);
            changed |= next != glow[x];  // no early exit: it vectorises
            fading |= next != target;
            glow[x] = next;
        }
        fading_[row] = fading;
        if (changed) changed_[row] = any_changed = true;
    }
    picture_ = picture;
    return any_changed;
}

void Afterglow::mark_drawn() { std::fill(changed_.begin(), changed_.end(), false); }

void Afterglow::expand_row(int y, const GlowRamp& ramp, std::uint32_t* out) const
{
    const Glow* glow = glow_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    for (int x = 0; x < width_; ++x) out[x] = ramp[glow[x]];
}

}  // namespace frontends
