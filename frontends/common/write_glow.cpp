/*
 * Keeps when and how each byte of the card's memory was last written, and turns that into a fading
 * tint. Writes are stamped with the time last given to reach, which also drops the bytes that have
 * faded. A byte's listed flag and its place in glowing_ change together.
 */
#include "frontends/common/write_glow.hpp"

#include <algorithm>

namespace frontends {

Colour write_tint(machine::WriteKind kind)
{
    switch (kind) {
    case machine::WriteKind::set_bits: return {0x20, 0xC8, 0xFF};   // sky blue
    case machine::WriteKind::clear_bits: return {0xFF, 0x30, 0x60};  // red
    case machine::WriteKind::zero: return {0xC0, 0x50, 0xFF};        // violet
    }
    return {};
}

Colour glowing_dot(Colour dot, bool lit, ByteGlow glow)
{
    const Colour tint = write_tint(glow.kind);
    const double s = std::clamp(glow.strength, 0.0, 1.0);
    // Adding 0.5 before the cut rounds to nearest: a dark dot at full strength in sky blue gets
    // green 0 + 200 * 0.6 + 0.5, stored as 120.
    const auto mix = [s, lit](std::uint8_t from, std::uint8_t to) {
        const double toward = lit ? s : 0.6 * s;
        return static_cast<std::uint8_t>(from + (to - from) * toward + 0.5);
    };
    if (!lit) dot = black;
    return {mix(dot.red, tint.red), mix(dot.green, tint.green), mix(dot.blue, tint.blue)};
}

void WriteGlow::on_write(std::uint32_t address, machine::WriteKind kind)
{
    Written& byte = bytes_[address % bytes_.size()];
    byte.seconds = now_;
    byte.kind = kind;
    // A byte written again while listed only has its time and kind renewed, so the list holds no
    // duplicates.
    if (!byte.listed) {
        byte.listed = true;
        glowing_.push_back(address % bytes_.size());
    }
}

void WriteGlow::reach(double seconds)
{
    // Stamps later than the new time would give negative ages and strengths above 1.
    if (seconds < now_) {
        clear();
        now_ = seconds;
        return;
    }
    now_ = seconds;
    std::erase_if(glowing_, [this](std::uint32_t address) {
        Written& byte = bytes_[address];
        if (now_ - byte.seconds < fade_seconds) return false;
        // Without this reset, a later write would not list the byte again.
        byte.listed = false;
        return true;
    });
}

void WriteGlow::clear()
{
    for (const std::uint32_t address : glowing_) bytes_[address].listed = false;
    glowing_.clear();
}

std::optional<ByteGlow> WriteGlow::glow_of(std::uint32_t address) const
{
    const Written& byte = bytes_[address % bytes_.size()];
    if (!byte.listed) return std::nullopt;
    const double age = now_ - byte.seconds;
    if (age >= fade_seconds) return std::nullopt;
    // Written at 2.0 s and read at 2.25 s, a byte has strength 0.75.
    return ByteGlow{byte.kind, 1 - age / fade_seconds};
}

}  // namespace frontends
