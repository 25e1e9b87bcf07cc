#pragma once
// The monochrome graphics card: configuration switch, mode control, the
// 6845 CRT controller, the status port, and 64 KiB of display memory.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "machine/picture.hpp"
#include "machine/text_screen.hpp"
#include "seam/card_ports.hpp"

namespace machine {

// The 6845's registers by number.
namespace crtc {
inline constexpr int horizontal_total = 0;      // characters a scan line, less one
inline constexpr int horizontal_displayed = 1;  // characters shown a scan line
inline constexpr int vertical_total = 4;        // character rows a frame, less one
inline constexpr int vertical_adjust = 5;       // scan lines added after the last row
inline constexpr int vertical_displayed = 6;    // character rows shown
inline constexpr int vertical_sync_row = 7;     // the row the vertical sync starts on
inline constexpr int max_scan_line = 9;         // scan lines a row, less one
inline constexpr int cursor_start = 10;         // first scan line of the cursor
inline constexpr int cursor_end = 11;           // last scan line of the cursor
inline constexpr int start_address_high = 12;   // first word shown
inline constexpr int start_address_low = 13;
inline constexpr int cursor_address_high = 14;  // readable, as are 15 to 17
inline constexpr int cursor_address_low = 15;
inline constexpr int light_pen_high = 16;       // read-only
inline constexpr int count = 18;
}  // namespace crtc

// The card's dot clock, set by the crystal it is built with. Emulated time is
// counted in its ticks ("dots"); these turn them into seconds and back.
class DotClock {
public:
    constexpr explicit DotClock(std::uint32_t hz) : hz_(hz) {}
    constexpr std::uint32_t hz() const { return hz_; }
    double seconds(std::uint64_t dots) const { return static_cast<double>(dots) / hz_; }
    // The nearest tick.
    std::uint64_t dots(double seconds) const { return static_cast<std::uint64_t>(std::llround(seconds * hz_)); }
    constexpr bool operator==(const DotClock&) const = default;

private:
    std::uint32_t hz_;
};

// The crystals the card is found with, and the frames a second they give the
// program's graphics table and mode 07h.
inline constexpr DotClock crystal_16_000{16'000'000};  // this card's own: 50.05 and 49.03
inline constexpr DotClock crystal_16_257{16'257'000};  // the first monochrome text adapter's: 50.85 and 49.82

// Where the beam is in a frame: the scan line from the frame's top, and the
// character along it.
struct Beam {
    int line = 0;
    int character = 0;
    bool operator==(const Beam&) const = default;
};

// One frame as the registers lay it out: its scan lines and what of them is
// shown, and when its parts fall, in dot-clock ticks from the frame's start.
struct FrameTiming {
    int dots_per_character = 0;       // 16 in graphics mode, 9 in text
    std::uint64_t dots_per_line = 0;  // a whole scan line, its retrace with it
    std::uint64_t lines = 0;          // scan lines a frame, the vertical retrace's with them
    int lines_per_row = 0;            // a character row's: the height of a text cell
    int visible_width = 0;            // the picture's dots across
    int visible_height = 0;           // and its scan lines
    std::uint64_t vsync_start = 0;
    std::uint64_t vsync_end = 0;
    std::uint64_t length = 0;

    Beam beam_at(std::uint64_t dots) const
    {
        return {static_cast<int>(dots / dots_per_line),
                static_cast<int>(dots % dots_per_line / static_cast<std::uint64_t>(dots_per_character))};
    }
};

// A byte written to a port.
struct PortWrite {
    std::uint16_t port = 0;
    std::uint8_t value = 0;
    bool operator==(const PortWrite&) const = default;
};

class Card {
public:
    static constexpr std::uint32_t memory_size = 0x10000;
    static constexpr std::uint32_t page_size = 0x8000;
    static constexpr int dots_per_graphics_character = 16;
    static constexpr int dots_per_text_character = 9;
    static constexpr int vertical_sync_lines = 16;  // the 6845's fixed sync width

    explicit Card(DotClock dot_clock = crystal_16_000);

    DotClock dot_clock() const { return dot_clock_; }

    void write_port(std::uint16_t port, std::uint8_t value);
    // The status port, and the cursor and light pen registers through the
    // controller's data port; other ports read as an undriven bus.
    // `in_vertical_sync` is the sync state at the moment of the read.
    std::uint8_t read_port(std::uint16_t port, bool in_vertical_sync) const;

    std::uint8_t* memory() { return memory_.data(); }
    const std::uint8_t* memory() const { return memory_.data(); }
    // Page 1 as the processor sees it at B800:0000, or nullptr while unmapped.
    std::uint8_t* mapped_page1() { return (config_ & card_port::allow_page1) ? memory_.data() + page_size : nullptr; }

    std::uint8_t config_switch() const { return config_; }
    std::uint8_t mode_control() const { return mode_; }
    std::uint8_t crtc_index() const { return crtc_index_; }
    std::uint8_t crtc(int reg) const { return crtc_[static_cast<std::size_t>(reg)]; }
    // The last byte written to any port, the BIOS's own writes among them;
    // unset until the first.
    const std::optional<PortWrite>& last_port_write() const { return last_port_write_; }

    bool graphics() const { return (mode_ & card_port::graphics) && (config_ & card_port::allow_graphics); }
    bool video_enabled() const { return (mode_ & card_port::video_enable) != 0; }
    bool showing_page1() const { return (mode_ & card_port::page1) && (config_ & card_port::allow_page1); }

    std::uint32_t start_address() const { return (crtc_[crtc::start_address_high] << 8) | crtc_[crtc::start_address_low]; }
    std::uint32_t cursor_address() const { return (crtc_[crtc::cursor_address_high] << 8) | crtc_[crtc::cursor_address_low]; }

    // The frame the registers now describe, for the frame about to start.
    FrameTiming frame_timing() const;
    // What the monitor shows at the end of the card's `frame`-th frame since
    // power-on: the displayed area as the registers set it, dark while video
    // is off. In text mode the frame number sets the phases of the blinking.
    void scan_out(Picture& picture, std::uint64_t frame) const;

    // Brings `picture`, of the size the registers now give a graphics
    // picture and with no intense pixel, up to the memory as it is: only the
    // scan lines that differ are written, and `changed` (one a scan line) says
    // which. False, with nothing done, unless the card shows graphics in a
    // picture of that size.
    bool update_graphics(Picture& picture, std::vector<std::uint8_t>& changed) const;

    // The cells text mode shows at the end of the `frame`-th frame.
    void read_text(TextScreen& screen, std::uint64_t frame) const;

private:
    // Whether the cursor shows in the `frame`-th frame, wherever its address falls.
    bool shows_cursor(std::uint64_t frame) const;
    std::uint32_t cell_address(int row, int column) const;
    // What a graphics picture is made of besides the memory: the registers'
    // layout and the page shown; none unless the card shows graphics, in a
    // picture of some size.
    struct GraphicsLayout {
        int characters = 0, lines_per_row = 0, rows = 0;
        std::uint32_t page_base = 0, start = 0;
    };
    std::optional<GraphicsLayout> graphics_layout() const;
    void scan_out_graphics(Picture& picture) const;
    // Calls `use(y, bytes)` for each scan line of the graphics picture, with
    // its 2 x R1 bytes (gathered into `wrapped` where the line wraps in its bank).
    template <typename Use>
    void for_each_graphics_line(const GraphicsLayout& layout, std::uint8_t* wrapped, Use use) const;
    void scan_out_text(Picture& picture, std::uint64_t frame) const;

    // Past the card's memory, 32 KiB that no address decodes to, so that a
    // page 1 run writes past the page without a bounds test (seam/detail/bus.hpp).
    std::array<std::uint8_t, memory_size + page_size> memory_{};
    DotClock dot_clock_;
    std::array<std::uint8_t, crtc::count> crtc_{};
    std::uint8_t crtc_index_ = 0;
    std::uint8_t config_ = 0;
    std::uint8_t mode_ = 0;
    std::optional<PortWrite> last_port_write_;
};

}  // namespace machine
