#pragma once
// The card's panel: what a front end lists to show how the card stands at a
// moment. The CRT controller's registers, the mode control and configuration
// ports decoded, the vertical sync and the beam now, the frame and the
// emulated time, the last port write; and what the registers make of a
// frame, worked out by the card's own timing (Card::frame_timing).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/card.hpp"

namespace machine {

class Machine;

// The 6845's registers' short names, R0 to R17.
inline constexpr std::array<std::string_view, crtc::count> crtc_register_names = {
    "horizontal total",     "horizontal displayed", "horizontal sync position", "horizontal sync width",
    "vertical total",       "vertical adjust",      "vertical displayed",       "vertical sync position",
    "interlace mode",       "max scan line",        "cursor start",             "cursor end",
    "start address high",   "start address low",    "cursor address high",      "cursor address low",
    "light pen high",       "light pen low",
};

struct CardPanel {
    std::array<std::uint8_t, crtc::count> registers{};  // R0-R17, the bits each holds of what was last written
    std::uint8_t mode_control = 0;   // 3B8h as last written
    std::uint8_t config_switch = 0;  // 3BFh, the bits it holds
    bool graphics = false;           // graphics mode (asked for and allowed), else text
    bool video_enabled = false;
    bool blink_enabled = false;      // text attribute bit 7 blinks
    bool page1_shown = false;        // asked for and allowed
    bool page1_mapped = false;       // B800h-BFFFh reaches page 1
    bool in_vertical_sync = false;   // the status port's bit 7 now
    Beam beam;                       // in the frame under way
    std::uint64_t frame = 0;         // the frame under way, counted from 0 at power-on
    double seconds = 0;              // emulated time since power-on
    std::optional<PortWrite> last_port_write;

    // What the registers make of a frame now.
    double frame_rate_hz = 0;
    double line_rate_hz = 0;
    int visible_dots = 0;   // across
    int visible_lines = 0;  // down
    int cell_lines = 0;     // a character row's scan lines: a text cell's height
};

// The panel as the machine stands.
CardPanel read_card_panel(const Machine& pc);

}  // namespace machine
