#pragma once
// The PC the demonstration runs on, as front ends see it: power it on, run
// the program, pause it, change its pace, attach observers and key sources,
// read the card's state, and turn its emulated time into seconds and frames.
// What the seam's services reach inside it is in machine/detail/services.hpp,
// which front ends cannot include.
//
// The clock is the seam's cycle count since power-on; the services of the
// seam (bus.cpp, bios.cpp, keyboard.cpp, console.cpp) advance it by the speed
// model's cost of each operation. Whenever it passes the end of one of the
// card's frames, the machine hands the picture to its frame observers, takes
// keys from its key sources and, when pacing in real time, waits for the wall
// clock to catch up.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "machine/bios.hpp"
#include "machine/card.hpp"
#include "machine/keyboard.hpp"
#include "machine/picture.hpp"
#include "machine/speed.hpp"
#include "machine/text_screen.hpp"

namespace machine {

class TraceWriter;
struct Processor;
namespace detail {
class Services;
}

struct Frame {
    const Picture& picture;
    const TextScreen* text;  // the cells shown, while the card is in text mode; else null
    // One a row of the picture: nonzero where the row differs from the last
    // frame handed to observers (every row when the picture's size changed,
    // and in the first frame handed out).
    std::span<const std::uint8_t> changed_rows;
    std::uint64_t end_dots;  // when it ended, in dot-clock ticks since power-on
    std::uint64_t number;    // frames finished since power-on, this one included
    bool graphics;           // the card was in graphics mode
    bool video_enabled;      // and sent its picture to the monitor
    DotClock clock;          // the card's, which times `end_dots`

    bool row_changed(int row) const { return changed_rows[static_cast<std::size_t>(row)] != 0; }
    // Any row at all.
    bool changed() const;
    std::span<const std::uint8_t> memory = {};  // the card's 64 KiB as the frame ended
    // False when no observer wanted this frame's picture: `picture` and
    // `text` are then the last frame's that was scanned out.
    bool scanned = true;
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

// What a write to the card's memory did: bits set (an OR), bits cleared (an
// AND with a mask's complement), or the byte stored zero (a string store).
enum class WriteKind : std::uint8_t { set_bits, clear_bits, zero };

// Told of each write the program makes to the card's memory, as it is made,
// with the byte's address in the card's 64 KiB. Watching changes neither the
// memory, nor the clock, nor any output: it only takes the writes out of line.
class WriteWatcher {
public:
    virtual ~WriteWatcher() = default;
    virtual void on_write(std::uint32_t address, WriteKind kind) = 0;
};

// Where keystrokes come from: a window, a terminal, a scripted user.
class KeySource {
public:
    virtual ~KeySource() = default;
    // Called at every frame's end, and over and over while paused: places
    // keys that have arrived since.
    virtual void deliver_keys(Keyboard& keyboard) = 0;
    // Called when the program asks the keyboard service whether a key is
    // waiting, before it is answered.
    virtual void before_key_check(Keyboard& /*keyboard*/) {}
    // Called while the machine is paused, between deliveries: waits a short
    // while for something to happen where the user is.
    virtual void wait_for_keys() {}
};

class Machine {
public:
    using Console = std::function<void(std::string_view text)>;
    // Puts the program's module state as its image holds it when DOS loads it.
    using ProgramLoader = std::function<void()>;

    // Powers on and installs itself behind the seam; only one machine may be
    // installed at a time. The card's crystal stays for the machine's life.
    Machine(Speed speed, Pacing pacing, ProgramLoader load_program = {}, DotClock dot_clock = crystal_16_000);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
    ~Machine();

    // Back to power-on: the card, the BIOS, the keyboard and the clock as at
    // switch-on (the BIOS's text mode set), and the program loaded afresh.
    // Observers, key sources, the trace and the console stay attached.
    void power_on();

    const Card& card() const { return card_; }
    const Bios& bios() const { return bios_; }
    const Keyboard& keyboard() const { return keyboard_; }

    // While it runs: another processor, or another pace against the wall
    // clock. The clock goes on from where it stands; what follows is timed by it.
    void set_pace(Pace pace);
    Pace pace() const { return {speed_, pacing_, slowdown_}; }

    // At the end of the frame under way the emulated clock stands, and the
    // key sources are asked for keys until the run is resumed; the wall clock
    // then takes up from the moment of the resumption.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool paused() const { return paused_; }

    // Every port, memory, BIOS and console event from here on, written to `file`
    // (which the machine does not own); null stops it.
    void trace_to(std::FILE* file);
    // Sends what the trace holds to its file; false once any write has failed.
    bool flush_trace();
    bool tracing() const { return trace_ != nullptr; }
    // Every write to the card's memory from here on, told to `watcher` (which
    // the machine does not own); null stops it. One watcher at a time.
    void watch_writes(WriteWatcher* watcher);
    WriteWatcher* write_watcher() const { return write_watcher_; }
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
    // The frame last finished, scanned out and handed to the observers as it
    // was when it ended (again, or for an observer attached since); called
    // at its end, before the clock runs on.
    void hand_out_last_frame();

    std::uint64_t frames_finished() const { return frames_finished_; }
    // When the last frame finished ended, in dot-clock ticks since power-on.
    std::uint64_t frame_end_dots() const { return last_frame_end_dots_; }
    // Processor cycles since power-on.
    std::uint64_t cycles() const;
    // Emulated time since power-on, in dot-clock ticks.
    std::uint64_t now_dots() const;
    // The card's vertical sync at this moment of the emulated clock.
    bool in_vertical_sync() const;
    // Where the card's beam is now, in the frame under way as the registers laid it out when it began.
    Beam beam() const;

private:
    friend class detail::Services;

    void reach_deadline();
    void update_bus_mapping();
    void before_key_check();
    void before_status_read();
    void catch_up(std::uint64_t dots);
    void finish_frame();
    void hold_while_paused();
    void scan_out_picture();
    void find_changed_rows();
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
    bool paused_ = false;
    // Where the processor last changed: the clock and the emulated time then.
    std::uint64_t base_cycles_ = 0, base_dots_ = 0;
    ProgramLoader load_program_;
    Card card_;
    Keyboard keyboard_;
    Bios bios_{card_};
    std::unique_ptr<TraceWriter> trace_;
    WriteWatcher* write_watcher_ = nullptr;
    Console console_;
    std::vector<FrameObserver*> observers_;
    std::vector<KeySource*> key_sources_;
    // The last frame's picture scanned out, whether it may have intense
    // pixels (text's), and the next one to compare with it when it is not
    // brought up to date in place.
    Picture picture_;
    bool picture_has_intense_ = false;
    Picture fresh_picture_;
    std::vector<std::uint8_t> changed_rows_;
    TextScreen text_;

    std::uint64_t frames_finished_ = 0;
    std::uint64_t last_frame_end_dots_ = 0;
    std::uint64_t frame_start_dots_ = 0;
    FrameTiming timing_;
    // Real-time pacing: the wall clock's reading when the emulated time was `wall_origin_dots_`.
    std::chrono::steady_clock::time_point wall_origin_;
    std::uint64_t wall_origin_dots_ = 0;
    bool after_program_ = false;
    bool last_status_in_sync_ = false;
};

}  // namespace machine
