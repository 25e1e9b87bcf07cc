#pragma once
// The monochrome graphics card: configuration switch, mode control, the
// 6845 CRT controller, the status port, and 64 KiB of display memory.
#include <array>
#include <cstdint>

#include "machine/picture.hpp"

namespace machine {

// When the parts of one frame fall, in dot-clock ticks from the frame's start.
struct FrameTiming {
    std::uint64_t vsync_start = 0;
    std::uint64_t vsync_end = 0;
    std::uint64_t length = 0;
};

class Card {
public:
    static constexpr std::uint32_t dot_clock_hz = 16'000'000;  // the card's crystal
    static constexpr std::uint32_t memory_size = 0x10000;
    static constexpr std::uint32_t page_size = 0x8000;
    static constexpr int crtc_registers = 18;

    static constexpr std::uint16_t config_port = 0x3BF;
    static constexpr std::uint16_t mode_port = 0x3B8;
    static constexpr std::uint16_t crtc_index_port = 0x3B4;  // also 3B0h, 3B2h, 3B6h
    static constexpr std::uint16_t crtc_data_port = 0x3B5;   // also 3B1h, 3B3h, 3B7h
    static constexpr std::uint16_t status_port = 0x3BA;

    // Configuration switch (3BFh) bits.
    static constexpr std::uint8_t config_allow_graphics = 0x01;
    static constexpr std::uint8_t config_allow_page1 = 0x02;  // also maps B800h-BFFFh
    // Mode control (3B8h) bits.
    static constexpr std::uint8_t mode_graphics = 0x02;
    static constexpr std::uint8_t mode_video_enable = 0x08;
    static constexpr std::uint8_t mode_blink = 0x20;
    static constexpr std::uint8_t mode_page1 = 0x80;
    static constexpr std::uint8_t status_vertical_sync = 0x80;

    static constexpr int dots_per_graphics_character = 16;
    static constexpr int dots_per_text_character = 9;
    static constexpr int vertical_sync_lines = 16;  // the 6845's fixed sync width

    Card();

    void write_port(std::uint16_t port, std::uint8_t value);
    // The status port, and the cursor and light pen registers through the
    // controller's data port; other ports read as an undriven bus.
    // `in_vertical_sync` is the sync state at the moment of the read.
    std::uint8_t read_port(std::uint16_t port, bool in_vertical_sync) const;

    std::uint8_t* memory() { return memory_.data(); }
    const std::uint8_t* memory() const { return memory_.data(); }
    // Page 1 as the processor sees it at B800:0000, or nullptr while unmapped.
    std::uint8_t* mapped_page1() { return (config_ & config_allow_page1) ? memory_.data() + page_size : nullptr; }

    std::uint8_t config_switch() const { return config_; }
    std::uint8_t mode_control() const { return mode_; }
    std::uint8_t crtc_index() const { return crtc_index_; }
    std::uint8_t crtc(int reg) const { return crtc_[static_cast<std::size_t>(reg)]; }

    bool graphics() const { return (mode_ & mode_graphics) && (config_ & config_allow_graphics); }
    bool video_enabled() const { return (mode_ & mode_video_enable) != 0; }
    bool showing_page1() const { return (mode_ & mode_page1) && (config_ & config_allow_page1); }

    // The frame the registers now describe, for the frame about to start.
    FrameTiming frame_timing() const;
    // What the monitor shows now: the displayed area as the registers set it,
    // dark while video is off. Text mode shows dark cells: the card's
    // character generator is not modelled.
    void scan_out(Picture& picture) const;

private:
    std::array<std::uint8_t, memory_size> memory_{};
    std::array<std::uint8_t, crtc_registers> crtc_{};
    std::uint8_t crtc_index_ = 0;
    std::uint8_t config_ = 0;
    std::uint8_t mode_ = 0;
};

}  // namespace machine
