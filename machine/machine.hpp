#pragma once
// The PC the demonstration runs on: the card, the BIOS, the keyboard, the
// console and the processor's clock, installed behind the seam while it lives.
//
// The clock is the seam's cycle count since power-on; the services of the
// seam (bus.cpp, bios.cpp, keyboard.cpp, console.cpp) advance it by the speed
// model's cost of each operation. Whenever it passes the end of one of the
// card's frames, the machine hands the picture to its frame observers, takes
// keys from its key sources and, when pacing in real time, waits for the wall
// clock to catch up.
#include <chrono>
#include <cstdint>
#include <functional>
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
    const TextScreen* text;  // the cells shown, while the card is in text mode; else null
    std::uint64_t end_dots;  // when it ended, in dot-clock ticks since power-on
    bool graphics;           // the card was in graphics mode
    bool video_enabled;      // and sent its picture to the monitor
};

class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void on_frame(const Frame& frame) = 0;
    // Asked before a frame's picture is scanned out, with when the frame ends
    // and whether its video is on: an observer that says no must not read
    // that frame's picture and text, which are scanned out only when some
    // observer wants them.
    virtual bool wants_picture(std::uint64_t /*end_dots*/, bool /*video_enabled*/) const { return true; }
};

// Where keystrokes come from: a window, a terminal, a scripted user.
class KeySource {
public:
    virtual ~KeySource() = default;
    // Called at every frame's end: places keys that have arrived since.
    virtual void deliver_keys(Keyboard& keyboard) = 0;
    // Called when the program asks the keyboard service whether a key is
    // waiting, before it is answered.
    virtual void before_key_check(Keyboard& /*keyboard*/) {}
};

enum class Pacing { real_time, fast };

class Machine {
public:
    using Console = std::function<void(std::string_view text)>;
    // Puts the program's module state as its image holds it when DOS loads it.
    using ProgramLoader = std::function<void()>;

    // Powers on and installs itself behind the seam; only one machine may be
    // installed at a time.
    Machine(Speed speed, Pacing pacing, ProgramLoader load_program = {});
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
    ~Machine();

    // Back to power-on: the card, the BIOS, the keyboard and the clock as at
    // switch-on (the BIOS's text mode set), and the program loaded afresh.
    // Observers, key sources, the trace and the console stay attached.
    void power_on();

    Card& card() { return card_; }
    const Card& card() const { return card_; }
    Bios& bios() { return bios_; }
    Keyboard& keyboard() { return keyboard_; }
    const Costs& costs() const { return processor_->costs; }

    // While it runs: another processor, or another pace against the wall
    // clock (`slowdown` wall seconds for each emulated one in real time). The
    // clock goes on from where it stands; what follows is timed by it.
    void set_speed(Speed speed);
    void set_pacing(Pacing pacing, unsigned slowdown = 1);
    Speed speed() const { return speed_; }
    Pacing pacing() const { return pacing_; }
    unsigned slowdown() const { return slowdown_; }

    TraceWriter* trace() const { return trace_; }
    void set_trace(TraceWriter* trace);
    void set_console(Console console) { console_ = std::move(console); }
    void add_frame_observer(FrameObserver* observer) { observers_.push_back(observer); }
    void remove_frame_observer(FrameObserver* observer) { std::erase(observers_, observer); }
    void add_key_source(KeySource* source) { key_sources_.push_back(source); }
    void remove_key_source(KeySource* source) { std::erase(key_sources_, source); }

    // Once the program has returned, the card goes on showing what it left:
    // the clock runs to the end of the frame under way, which observers get.
    void finish_frame_under_way();
    // After that, one more frame of the card showing what the program left,
    // in real time from the first such frame on, however fast the run was.
    void show_frame_after_program();

    std::uint64_t frames_finished() const { return frames_finished_; }
    // Processor cycles since power-on.
    std::uint64_t cycles() const;
    // Emulated time since power-on, in dot-clock ticks.
    std::uint64_t now_dots() const;
    // The card's vertical sync at this moment of the emulated clock.
    bool in_vertical_sync() const;

    // For the seam's services.
    void reach_deadline();
    // Page 1 is mapped or unmapped: the configuration switch was written.
    void update_bus_mapping();
    void before_key_check();
    // At host speed a poll of the status port that would find the sync as
    // the last one did waits, without spinning, until the wall clock reaches
    // the sync's next edge.
    void before_status_read();
    void write_console(std::string_view text) { console_(text); }

private:
    void catch_up(std::uint64_t dots);
    void finish_frame();
    void start_frame(std::uint64_t start_dots);
    void pace_to(std::uint64_t dots);
    void set_next_deadline();
    void load_costs();
    void anchor_wall_clock(std::uint64_t dots);
    std::chrono::steady_clock::time_point wall_time_of(std::uint64_t dots) const;
    std::uint64_t wall_cycles() const;
    std::uint64_t dots_to_cycles(std::uint64_t dots) const;
    std::uint64_t cycles_to_dots(std::uint64_t cycles) const;

    Speed speed_;
    Pacing pacing_;
    const Processor* processor_;
    unsigned slowdown_ = 1;
    // Where the processor last changed: the clock and the emulated time then.
    std::uint64_t base_cycles_ = 0, base_dots_ = 0;
    ProgramLoader load_program_;
    Card card_;
    Keyboard keyboard_;
    Bios bios_{card_};
    TraceWriter* trace_ = nullptr;
    Console console_;
    std::vector<FrameObserver*> observers_;
    std::vector<KeySource*> key_sources_;
    Picture picture_;
    TextScreen text_;

    std::uint64_t frames_finished_ = 0;
    std::uint64_t frame_start_dots_ = 0;
    FrameTiming timing_;
    // Real-time pacing: the wall clock's reading when the emulated time was `wall_origin_dots_`.
    std::chrono::steady_clock::time_point wall_origin_;
    std::uint64_t wall_origin_dots_ = 0;
    bool after_program_ = false;
    bool last_status_in_sync_ = false;
};

// The machine installed behind the seam.
Machine& installed_machine();

}  // namespace machine
