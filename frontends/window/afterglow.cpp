#include "frontends/window/afterglow.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace frontends {

namespace {

// One 8-bit step from black to the brightest phosphor: a fade closer than
// this to its target is at most a step from it, the target's own colour or the next.
constexpr std::uint32_t unseen = glow_normal / 255;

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

// Without branches, so that a row's loop over it vectorises.
Glow decay_glow(Glow glow, Glow target, std::uint32_t kept)
{
    const std::uint32_t above = glow > target ? std::uint32_t{glow} - target : 0;
    const std::uint32_t left = (above * kept) >> 16;
    return static_cast<Glow>(target + (left < unseen ? 0 : left));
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

Afterglow::Afterglow(double time_constant_seconds) : time_constant_seconds_(time_constant_seconds)
{
    for (int pattern = 0; pattern < 256; ++pattern)
        for (int bit = 0; bit < 8; ++bit)
            normal_eight_[static_cast<std::size_t>(pattern)][static_cast<std::size_t>(bit)] =
                (pattern & (0x80 >> bit)) != 0 ? glow_normal : 0;
}

bool Afterglow::advance(const machine::Frame& frame, double seconds)
{
    const machine::Picture& picture = frame.picture;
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
        targets_.assign(static_cast<std::size_t>(picture.stride) * 8, 0);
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
        if (!fading_[row] && !frame.row_changed(y)) continue;
        // The row's targets first, a byte's eight at a time, so that the fade's loop has no bits to pick.
        for (int byte = 0; byte < picture.stride; ++byte) {
            Glow* eight = targets_.data() + static_cast<std::size_t>(byte) * 8;
            std::copy_n(normal_eight_[bits[byte]].begin(), 8, eight);
            if (intense[byte] != 0)
                for (int bit = 0; bit < 8; ++bit)
                    if ((intense[byte] & (0x80 >> bit)) != 0) eight[bit] = glow_intense;
        }
        Glow* glow = glow_.data() + row * row_length;
        std::uint32_t changed = 0, fading = 0;  // bits that differ: integers, so that the loop vectorises
        for (std::size_t x = 0; x < row_length; ++x) {
            const Glow target = targets_[x];
            const Glow next = decay_glow(glow[x], target, kept_);
            changed |= static_cast<std::uint32_t>(next ^ glow[x]);
            fading |= static_cast<std::uint32_t>(next ^ target);
            glow[x] = next;
        }
        fading_[row] = fading != 0;
        if (changed != 0) changed_[row] = any_changed = true;
    }
    return any_changed;
}

void Afterglow::mark_drawn() { std::fill(changed_.begin(), changed_.end(), false); }

void Afterglow::expand_row(int y, const GlowRamp& ramp, std::uint32_t* out) const
{
    const Glow* glow = glow_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    for (int x = 0; x < width_; ++x) out[x] = ramp[glow[x]];
}

}  // namespace frontends
