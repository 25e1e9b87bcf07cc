/*
 * Takes a read-only snapshot of the machine: register and port state comes from the card, beam,
 * sync and elapsed dots from the machine, and the rates from dividing the card's clock by its
 * frame timing.
 */
#include "machine/card_panel.hpp"

#include "machine/machine.hpp"

namespace machine {

CardPanel read_card_panel(const Machine& pc)
{
    const Card& card = pc.card();
    CardPanel panel;
    for (int reg = 0; reg < crtc::count; ++reg) panel.registers[static_cast<std::size_t>(reg)] = card.crtc(reg);
    panel.mode_control = card.mode_control();
    panel.config_switch = card.config_switch();
    panel.graphics = card.graphics();
    panel.video_enabled = card.video_enabled();
    panel.blink_enabled = (card.mode_control() & card_port::blink_enable) != 0;
    panel.page1_shown = card.showing_page1();
    // Mapping needs only the configuration switch; showing the page needs its mode control bit as
    // well.
    panel.page1_mapped = (card.config_switch() & card_port::allow_page1) != 0;
    panel.in_vertical_sync = pc.in_vertical_sync();
    panel.beam = pc.beam();
    // Frames count from 0, so after three finished frames the one under way is number 3.
    panel.frame = pc.frames_finished();
    panel.seconds = card.dot_clock().seconds(pc.now_dots());
    panel.last_port_write = card.last_port_write();

    const FrameTiming timing = card.frame_timing();
    // As a double, so the divisions below keep their fractions.
    const double hz = card.dot_clock().hz();
    panel.frame_rate_hz = hz / static_cast<double>(timing.length);
    panel.line_rate_hz = hz / static_cast<double>(timing.dots_per_line);
    panel.visible_dots = timing.visible_width;
    panel.visible_lines = timing.visible_height;
    panel.cell_lines = timing.lines_per_row;
    return panel;
}

}  // namespace machine
