#pragma once
// Where the program's writes land, as a live view shows them: each byte of
// the card's memory written lately glows in its write's tint, fading over a
// second of emulated time. Only the front end draws it; the card's memory
// and every recording keep their exact bits. Time stands while the run is
// paused, and so the glow holds.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "frontends/common/phosphor.hpp"
#include "machine/machine.hpp"

namespace frontends {

// The tint of each kind of write, away from every phosphor's hue.
Colour write_tint(machine::WriteKind kind);

struct ByteGlow {
    machine::WriteKind kind = machine::WriteKind::set_bits;
    double strength = 0;  // 1 as it is written, 0 once a fade has passed
};

// A dot of a glowing byte: lit, the dot's own colour drawn towards the tint
// by the glow's strength; dark, the tint at part of that strength, so that a
// cleared byte shows where it lies.
Colour glowing_dot(Colour dot, bool lit, ByteGlow glow);

class WriteGlow : public machine::WriteWatcher {
public:
    static constexpr double fade_seconds = 1.0;

    void on_write(std::uint32_t address, machine::WriteKind kind) override;
    // The emulated clock has reached `seconds` (a frame's end): writes since
    // the last reading are taken to be made then. A reading before the last
    // one (a seek back) puts every glow out.
    void reach(double seconds);
    // Nothing glows.
    void clear();

    std::optional<ByteGlow> glow_of(std::uint32_t address) const;
    // The bytes that glow, each once, in no order.
    const std::vector<std::uint32_t>& glowing() const { return glowing_; }

private:
    struct Written {
        double seconds = 0;
        machine::WriteKind kind = machine::WriteKind::set_bits;
        bool listed = false;
    };
    std::array<Written, machine::Card::memory_size> bytes_{};
    std::vector<std::uint32_t> glowing_;
    double now_ = 0;
};

}  // namespace frontends
