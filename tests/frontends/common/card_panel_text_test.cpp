// The panel as text: every register in hex beside its name, the ports
// decoded, the beam, the moment, the last write and the frame's figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "frontends/common/card_panel_text.hpp"

namespace {

// Compares whole lines, so a changed space, column width or digit fails the check just as a wrong
// value does.
bool has_line(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(CardPanelText, ListsTheRegistersThePortsTheBeamAndTheFigures)
{
    machine::CardPanel panel;
    // The cast keeps the low byte: register 8 gets 81h, while register 17 computes 111h and holds
    // 11h, the same value as register 1.
    for (std::size_t reg = 0; reg < panel.registers.size(); ++reg) panel.registers[reg] = static_cast<std::uint8_t>(0x10 * reg + 1);
    panel.registers[0] = 0x35;
    panel.registers[9] = 0x03;
    panel.mode_control = 0x8A;
    panel.config_switch = 0x03;
    // Set by hand to agree with 8Ah and 03h above; nothing in this test derives the flags from the
    // port bytes.
    panel.graphics = panel.video_enabled = panel.page1_shown = panel.page1_mapped = true;
    panel.in_vertical_sync = true;
    panel.beam = {357, 12};
    panel.frame = 1234;
    // Picked to tell rounding from truncation: to three decimals it must print 24.681, not 24.680.
    // The two rates below do the same with 50.00 and 18.519.
    panel.seconds = 24.6806;
    panel.last_port_write = machine::PortWrite{0x3B8, 0x8A};
    panel.frame_rate_hz = 49.9999;
    panel.line_rate_hz = 18518.6;
    panel.visible_dots = 720;
    panel.visible_lines = 348;
    panel.cell_lines = 4;
    const auto lines = frontends::card_panel_lines(panel);
    // Registers are listed in two columns, nine apart, so R0 shares its line with R9 and R8 with
    // R17.
    EXPECT_TRUE(has_line(lines, "R0  35h horizontal total         R9  03h max scan line"));
    EXPECT_TRUE(has_line(lines, "R8  81h interlace mode           R17 11h light pen low"));
    EXPECT_TRUE(has_line(lines, "3B8h 8Ah: graphics, video on, blink off, page 1 shown"));
    EXPECT_TRUE(has_line(lines, "3BFh 03h: page 1 mapped"));
    EXPECT_TRUE(has_line(lines, "vertical sync yes, beam line 357 character 12"));
    EXPECT_TRUE(has_line(lines, "frame 1234 at 24.681 s"));
    EXPECT_TRUE(has_line(lines, "last port write: 3B8h <- 8Ah"));
    EXPECT_TRUE(has_line(lines, "50.00 Hz frames, 18.519 kHz lines"));
    EXPECT_TRUE(has_line(lines, "visible 720 x 348, cells 4 lines"));
    // Every register once.
    for (int reg = 0; reg < 18; ++reg) {
        // Appended rather than added up: GCC 12 warns of "R" + a string as an overlapping copy.
        const std::string name = std::string("R").append(std::to_string(reg)).append(" ");
        // Finds a name in the right-hand column, where a space precedes it. The space that ends
        // the name keeps R1 from matching R10 to R17.
        const std::string inside = std::string(" ").append(name);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.starts_with(name) || line.find(inside) != std::string::npos; }),
                  1)
            << name;
    }

    // Back to the defaults, so no value from the first half can carry over and the last port write
    // is empty.
    panel = {};
    const auto text_lines = frontends::card_panel_lines(panel);
    EXPECT_TRUE(has_line(text_lines, "3B8h 00h: text, video off, blink off, page 0 shown"));
    EXPECT_TRUE(has_line(text_lines, "3BFh 00h: page 1 not mapped"));
    EXPECT_TRUE(has_line(text_lines, "last port write: none"));
}

}  // namespace
