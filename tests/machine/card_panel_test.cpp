// The card's panel at moments of a whole run: its registers, ports and last
// port write are what the trace's writes up to then leave (with the BIOS's
// own, which the trace does not hold, as the BIOS makes them: the mode 07h
// table for `int10 00 07`, the cursor's address for `int10 02` and after the
// teletype's prints); its rates, sizes and cell height are the frame formula's
// for those registers; its beam is the time since the last frame ended over
// the card's own line length, in the vertical sync exactly when the status
// port says so; its frame and time are the frames and dots passed. Stepped
// through two graphics frames, the beam sweeps every line, the sync's among
// them, as the card's layout of the frame has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "display/modes.hpp"
#include "driver/program.hpp"
#include "driver/run.hpp"
#include "frontends/headless/scripted_user.hpp"
#include "machine/card_panel.hpp"
#include "machine/machine.hpp"
#include "seam/pc.hpp"

namespace {

constexpr std::array<std::uint8_t, 16> mode_07h_registers = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19,
                                                             0x02, 0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint8_t mode_07h_mode_control = 0x29;
constexpr int text_columns = 80;

// What the card's ports hold after a stretch of trace.
struct Ports {
    std::array<std::uint8_t, machine::crtc::count> registers{};
    std::uint8_t index = 0, mode_control = 0, config_switch = 0;
    std::optional<machine::PortWrite> last_write;

    void write(std::uint16_t port, std::uint8_t value)
    {
        last_write = machine::PortWrite{port, value};
        if (port == 0x3B4) index = value;
        if (port == 0x3B5 && index < 16) registers[index] = value;
        if (port == 0x3B8) mode_control = value;
        if (port == 0x3BF) config_switch = value;
    }
    void set_cursor_address(unsigned address)
    {
        write(0x3B4, 14);
        write(0x3B5, static_cast<std::uint8_t>(address >> 8));
        write(0x3B4, 15);
        write(0x3B5, static_cast<std::uint8_t>(address));
    }
    void set_mode_07h()
    {
        write(0x3B8, 0x01);
        for (std::uint8_t reg = 0; reg < 16; ++reg) {
            write(0x3B4, reg);
            write(0x3B5, mode_07h_registers[reg]);
        }
        write(0x3B8, mode_07h_mode_control);
    }
};

// The ports after `trace`, from a card the BIOS has just set to mode 07h;
// the teletype's cursor is where the BIOS says it ended, at `teletype_cursor`.
Ports ports_after(const std::string& trace, unsigned teletype_cursor)
{
    Ports ports;
    ports.set_mode_07h();
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string event;
        fields >> event >> std::hex;
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (event == "out" && fields >> a >> b) ports.write(static_cast<std::uint16_t>(a), static_cast<std::uint8_t>(b));
        if (event == "int10" && fields >> a && a == 0x00 && fields >> b && b == 0x07) ports.set_mode_07h();
        if (event == "int10" && a == 0x02 && fields >> b >> c >> d && b == 0) ports.set_cursor_address(c * text_columns + d);
        if (event == "print") ports.set_cursor_address(teletype_cursor);
    }
    return ports;
}

struct Moment {
    const char* when;
    machine::CardPanel panel;
    std::size_t trace_bytes;           // of the trace written by then
    unsigned teletype_cursor;          // the BIOS's cursor for page 0, as an address
    std::uint64_t dots, frames;        // emulated time and frames ended by then
    std::uint64_t since_frame_end;     // dots since the last frame ended
    machine::FrameTiming frame_layout; // the card's, for the frame under way
};

// Takes the panel at each of the program's keyboard checks and at the run's end.
class PanelWatch : public machine::KeySource, public machine::FrameObserver {
public:
    PanelWatch(machine::Machine& pc, std::FILE* file, const std::size_t& size) : pc_(pc), file_(file), size_(size)
    {
        layout_ = pc.card().frame_timing();
    }
    void deliver_keys(machine::Keyboard&) override {}
    void before_key_check(machine::Keyboard&) override { take("a keyboard check"); }
    // The frame that starts now is laid out by the registers as they are.
    void on_frame(const machine::Frame& frame) override
    {
        ++frames_;
        last_end_ = frame.end_dots;
        layout_ = pc_.card().frame_timing();
    }
    void take(const char* when)
    {
        pc_.flush_trace();
        std::fflush(file_);
        const machine::Bios::Cursor cursor = pc_.bios().cursor(0);
        moments.push_back({when, machine::read_card_panel(pc_), size_,
                           static_cast<unsigned>(cursor.row * text_columns + cursor.column), pc_.now_dots(), frames_,
                           pc_.now_dots() - last_end_, layout_});
    }
    std::vector<Moment> moments;

private:
    machine::Machine& pc_;
    std::FILE* file_;
    const std::size_t& size_;
    std::uint64_t frames_ = 0, last_end_ = 0;
    machine::FrameTiming layout_;
};

TEST(CardPanel, AtMomentsOfARunShowsTheTracesWritesAndTheCardsTiming)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&text, &size);
    std::vector<Moment> moments;
    {
        machine::Machine pc(machine::Speed::pc, machine::Pacing::fast, load_program);
        pc.set_console([](std::string_view) {});
        pc.trace_to(file);
        PanelWatch watch(pc, file, size);
        pc.add_frame_observer(&watch);
        pc.add_key_source(&watch);
        frontends::ScriptedUser user(2);
        pc.add_key_source(&user);
        run_demonstration();
        pc.finish_frame_under_way();
        watch.take("the end");
        pc.trace_to(nullptr);
        moments = watch.moments;
    }
    std::fclose(file);
    const std::string trace(text, size);
    std::free(text);

    ASSERT_GE(moments.size(), 4u);
    bool seen_graphics = false;
    for (const Moment& m : moments) {
        SCOPED_TRACE(testing::Message() << m.when << " at " << m.dots << " dots");
        const machine::CardPanel& panel = m.panel;
        const Ports ports = ports_after(trace.substr(0, m.trace_bytes), m.teletype_cursor);
        EXPECT_EQ(panel.registers, ports.registers);
        EXPECT_EQ(panel.mode_control, ports.mode_control);
        EXPECT_EQ(panel.config_switch, ports.config_switch);
        EXPECT_EQ(panel.last_port_write, ports.last_write);
        const bool graphics = (ports.mode_control & 0x02) && (ports.config_switch & 0x01);
        seen_graphics = seen_graphics || graphics;
        EXPECT_EQ(panel.graphics, graphics);
        EXPECT_EQ(panel.video_enabled, (ports.mode_control & 0x08) != 0);
        EXPECT_EQ(panel.blink_enabled, (ports.mode_control & 0x20) != 0);
        EXPECT_EQ(panel.page1_shown, (ports.mode_control & 0x80) && (ports.config_switch & 0x02));
        EXPECT_EQ(panel.page1_mapped, (ports.config_switch & 0x02) != 0);

        // Frame rate = dot clock / (dots a character x (R0 + 1) x ((R4 + 1) x (R9 + 1) + R5)).
        const auto& r = ports.registers;
        const int dots_per_character = graphics ? 16 : 9;
        const double line_dots = dots_per_character * (r[0] + 1);
        const double frame_lines = (r[4] + 1) * (r[9] + 1) + r[5];
        EXPECT_DOUBLE_EQ(panel.frame_rate_hz, 16e6 / (line_dots * frame_lines));
        EXPECT_DOUBLE_EQ(panel.line_rate_hz, 16e6 / line_dots);
        EXPECT_EQ(panel.visible_dots, r[1] * dots_per_character);
        EXPECT_EQ(panel.visible_lines, r[6] * (r[9] + 1));
        EXPECT_EQ(panel.cell_lines, r[9] + 1);
        EXPECT_NEAR(panel.frame_rate_hz, graphics ? 50.05 : 49.03, 0.005) << "the program's table or the BIOS's";

        const std::uint64_t line = m.frame_layout.dots_per_line;
        const machine::Beam beam{static_cast<int>(m.since_frame_end / line),
                                 static_cast<int>(m.since_frame_end % line / static_cast<std::uint64_t>(m.frame_layout.dots_per_character))};
        EXPECT_EQ(panel.beam, beam);
        const int sync_line = r[7] * (r[9] + 1);
        EXPECT_EQ(panel.in_vertical_sync, beam.line >= sync_line && beam.line < sync_line + 16);
        EXPECT_EQ(panel.frame, m.frames);
        EXPECT_DOUBLE_EQ(panel.seconds, static_cast<double>(m.dots) / 16e6);
    }
    EXPECT_TRUE(seen_graphics);
    EXPECT_FALSE(moments.back().panel.graphics) << "the run ends in text mode";
}

// The frames' ends, and the card's layout of each frame as it starts.
struct FrameStarts : machine::FrameObserver {
    explicit FrameStarts(const machine::Card& watched) : card(watched), layout(watched.frame_timing()) {}
    void on_frame(const machine::Frame& frame) override
    {
        ++frames;
        last_end = frame.end_dots;
        layout = card.frame_timing();
    }
    const machine::Card& card;
    machine::FrameTiming layout;
    std::uint64_t frames = 0, last_end = 0;
};

TEST(CardPanel, TheBeamSweepsTheFrameAsTheCardLaysItOut)
{
    machine::Machine pc(machine::Speed::pc, machine::Pacing::fast, load_program);
    graphics_mode();
    FrameStarts frames(pc.card());
    pc.add_frame_observer(&frames);
    while (frames.frames == 0) pc::detail::advance(331);  // into a frame laid out by the graphics table
    std::vector<bool> lines_seen(370), sync_seen(370);
    const std::uint64_t frame_dots = 864 * 370;
    const std::uint64_t start = pc.now_dots();
    // 211 cycles at 4.77 MHz are 707.3 dots, under a line of 864: the beam
    // lands on every line, at characters that move on from line to line.
    while (pc.now_dots() - start < 2 * frame_dots) {
        pc::detail::advance(211);
        const machine::CardPanel panel = machine::read_card_panel(pc);
        const std::uint64_t since = pc.now_dots() - frames.last_end;
        ASSERT_EQ(frames.layout.dots_per_line, 864u);
        const machine::Beam beam{static_cast<int>(since / 864), static_cast<int>(since % 864 / 16)};
        ASSERT_EQ(panel.beam, beam) << since << " dots into frame " << panel.frame << ": line " << panel.beam.line
                                    << " character " << panel.beam.character;
        ASSERT_EQ(panel.in_vertical_sync, beam.line >= 348 && beam.line < 364) << "line " << beam.line;
        ASSERT_EQ(panel.in_vertical_sync, pc.in_vertical_sync());
        lines_seen[static_cast<std::size_t>(beam.line)] = true;
        sync_seen[static_cast<std::size_t>(beam.line)] = panel.in_vertical_sync;
    }
    pc.remove_frame_observer(&frames);
    EXPECT_EQ(std::count(lines_seen.begin(), lines_seen.end(), true), 370);
    EXPECT_EQ(std::count(sync_seen.begin(), sync_seen.end(), true), 16);
}

}  // namespace
