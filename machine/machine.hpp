#pragma once
// The PC the demonstration runs on: the card, the BIOS, the keyboard, the
// console and the processor's clock, installed behind the seam while it lives.
//
// The clock advances by the speed model's cost of each operation. Whenever
// it passes the end of one of the card's frames, the machine hands the
// picture to its frame observers, takes keys from its key source and, when
// pacing in real time, waits for the wall clock to catch up.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "machine/bios.hpp"
#include "machine/card.hpp"
#include "machine/keyboard.hpp"
#include "machine/picture.hpp"
#include "machine/speed.hpp"
#include "machine/trace.hpp"

namespace machine {

struct Frame {
    const Picture& picture;
    std::uint64_t number;    // 1 for the first frame the card finishes
    std::uint64_t end_dots;  // when it ended, in dot-clock ticks since power-on
    bool graphics;           // the card was in graphics mode
    bool video_enabled;      // and sent its picture to the monitor
};

class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void on_frame(const Frame& frame) = 0;
};

class KeySource {
public:
    virtual ~KeySource() = default;
    // Called at every frame's end: places keys that have arrived since.
    virtual void deliver_keys(Keyboard& keyboard) = 0;
};

enum class Pacing { real_time, fast };

class Machine {
public:
    using Console = std::function<void(std::string_view text)>;

    // Powers on in the BIOS's text mode and installs itself behind the seam;
    // only one machine may be installed at a time.
    Machine(Speed speed, Pacing pacing);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
    ~Machine();

    Card& card() { return card_; }
    const Card& card() const { return card_; }
    Bios& bios() { return bios_; }
    Keyboard& keyboard() { return keyboard_; }
    Speed speed() const { return speed_; }

    void set_trace(TraceWriter* trace);
    void set_console(Console console) { console_ = std::move(console); }
    void add_frame_observer(FrameObserver* observer) { observers_.push_back(observer); }
    void set_key_source(KeySource* source) { key_source_ = source; }
    // Types `keystroke` once the keyboard service has answered "none waiting"
    // `empty_answers` times: a scripted user who waits that many checks.
    void type_after_empty_answers(std::uint64_t empty_answers, Keystroke keystroke);

    std::uint64_t frames_finished() const { return frames_finished_; }
    std::uint64_t cycles() const;
    // Emulated time since power-on, in dot-clock ticks.
    std::uint64_t now_dots() const;
    // The card's vertical sync at this moment of the emulated clock.
    bool in_vertical_sync();

    // The seam's out-of-line services.
    void reach_deadline();
    std::uint8_t access_page1(char kind, std::uint16_t offset, std::uint8_t mask);
    void store_zero_words(std::uint16_t offset, std::uint16_t count);
    void port_write(std::uint16_t port, std::uint8_t value);
    std::uint8_t port_read(std::uint16_t port);
    void bios_set_video_mode(std::uint8_t mode);
    void bios_set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column);
    bool bios_key_waiting();
    std::uint16_t bios_read_key();
    void console_write(const char* text);
    void busy_wait_done(std::uint16_t counts);

private:
    void catch_up(std::uint64_t dots);
    void finish_frame();
    void start_frame(std::uint64_t start_dots);
    void pace_to(std::uint64_t dots);
    void update_bus_mapping();
    void set_deadline(std::uint64_t cycles);
    void update_sync_window();
    std::uint64_t wall_dots() const;
    std::uint64_t dots_to_cycles(std::uint64_t dots) const;
    std::uint64_t cycles_to_dots(std::uint64_t cycles) const;

    Speed speed_;
    Pacing pacing_;
    const Processor& processor_;
    Card card_;
    Keyboard keyboard_;
    Bios bios_{card_, keyboard_};
    TraceWriter* trace_ = nullptr;
    Console console_;
    std::vector<FrameObserver*> observers_;
    KeySource* key_source_ = nullptr;
    Picture picture_;

    std::uint8_t* mapped_page1_ = nullptr;
    std::uint64_t deadline_ = 0;  // the clock reading at which the machine acts next
    std::uint64_t frames_finished_ = 0;
    std::uint64_t frame_start_dots_ = 0;
    FrameTiming timing_;
    std::uint64_t vsync_start_cycles_ = 0, vsync_end_cycles_ = 0;
    std::chrono::steady_clock::time_point wall_origin_;

    std::uint64_t empty_answers_ = 0;
    std::uint64_t scripted_after_ = 0;
    std::optional<Keystroke> scripted_key_;
};

}  // namespace machine
