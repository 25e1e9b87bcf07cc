/*
 * Turns one snapshot of the card into text lines, appended in display order through a printf-style
 * helper. The paired registers come first and seven more lines follow. A missing port write still
 * gets its line, so the list has the same length on every call.
 */
#include "frontends/common/card_panel_text.hpp"

#include <cstdio>

namespace frontends {

namespace {

template <typename... Values>
std::string format(const char* pattern, Values... values)
{
    // Longer text is cut at 159 characters. The values pass as C variadic arguments, so each must
    // match its conversion in the pattern.
    char text[160];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

const char* yes_no(bool on) { return on ? "yes" : "no"; }

}  // namespace

std::vector<std::string> card_panel_lines(const machine::CardPanel& panel)
{
    std::vector<std::string> lines;
    // Register reg shares a line with reg + half: were the count 18, R0 would sit beside R9. An
    // odd count would leave the last register out.
    constexpr std::size_t half = machine::crtc::count / 2;
    for (std::size_t reg = 0; reg < half; ++reg) {
        const std::size_t right = reg + half;
        lines.push_back(format("R%-2zu %02Xh %-24s R%-2zu %02Xh %s", reg, panel.registers[reg],
                               machine::crtc_register_names[reg].data(), right, panel.registers[right],
                               machine::crtc_register_names[right].data()));
    }
    lines.push_back(format("3B8h %02Xh: %s, video %s, blink %s, page %d shown", panel.mode_control,
                           panel.graphics ? "graphics" : "text", panel.video_enabled ? "on" : "off",
                           panel.blink_enabled ? "on" : "off", panel.page1_shown ? 1 : 0));
    lines.push_back(format("3BFh %02Xh: page 1 %s", panel.config_switch, panel.page1_mapped ? "mapped" : "not mapped"));
    lines.push_back(format("vertical sync %s, beam line %d character %d", yes_no(panel.in_vertical_sync),
                           panel.beam.line, panel.beam.character));
    // The cast makes the frame number match %llu whatever its own integer type.
    lines.push_back(format("frame %llu at %.3f s", static_cast<unsigned long long>(panel.frame), panel.seconds));
    lines.push_back(panel.last_port_write
                        ? format("last port write: %03Xh <- %02Xh", panel.last_port_write->port, panel.last_port_write->value)
                        : std::string("last port write: none"));
    lines.push_back(format("%.2f Hz frames, %.3f kHz lines", panel.frame_rate_hz, panel.line_rate_hz / 1000));
    lines.push_back(format("visible %d x %d, cells %d lines", panel.visible_dots, panel.visible_lines, panel.cell_lines));
    return lines;
}

}  // namespace frontends
