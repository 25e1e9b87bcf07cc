#pragma once
// One run of the demonstration, as the native program and the page both
// have it: the program run on the machine to its end, the scripted key of a
// run that asks for one, the user's keys, pause and speed steps from the
// front end, the status told back to it, a signal's stop, the recordings
// ended with the program, and the final screen held as long as the front end
// wants it. The front end shows pictures and takes keys; the rest is here.
//
// The timeline: at pc and at speed a run is a function of its options and
// of the frames at which the PC received each key and each change of
// processor, which the session keeps. So any moment can be shown again: a
// seek back runs the program again from power-on, as fast as the machine
// goes and without a picture, replaying what was kept, and stops at the
// frame showing at that moment; a seek forward runs on the same way. What
// was kept goes on being replayed as the run passes it, until the user types
// a key of their own, which starts the run's future afresh from there. At
// host speed a run is not repeatable and has no timeline. While recordings
// are being made the timeline only goes forward, so that they hold the run
// as it went.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/front_end.hpp"
#include "frontends/common/run_end.hpp"
#include "frontends/common/run_status.hpp"
#include "frontends/headless/scripted_user.hpp"
#include "machine/card_panel.hpp"
#include "machine/machine.hpp"

namespace frontends {

// Where the run stands on its timeline.
struct Timeline {
    std::uint64_t frame = 0;          // the frame shown, counted from power-on; 0 before the first
    std::uint64_t end_dots = 0;       // when it ended
    std::uint64_t latest_frame = 0;   // the furthest frame reached
    std::uint64_t latest_end_dots = 0;
    std::vector<std::uint64_t> key_frames;  // where keys were pressed, in order
};

class RunSession : private machine::KeySource, private machine::FrameObserver {
public:
    // `front_end` may be null (a headless run); with `scripted_cycles` a
    // scripted user presses a key once that many whole cycles have run.
    RunSession(machine::Machine& pc, FrontEnd* front_end, std::optional<std::uint64_t> scripted_cycles);
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;
    ~RunSession() override;

    // Gets the card's frames until the program returns.
    void add_recorder(machine::FrameObserver& recorder);

    // Runs `program` to its end, holds the final screen while the front end
    // wants it, and says how the run ended: status 0 and nothing to say, or
    // what ended it early (a signal, the window closed).
    RunEnded run(const std::function<void()>& program);

    // What the user does, from the front end. A key of the PC's keyboard,
    // pressed or released (a set 1 scan code, bit 7 set for a release): a
    // paused PC takes no presses, and once the program has returned a fresh
    // press dismisses a final screen held until a key.
    void key(std::uint8_t scan_code, bool repeated = false);
    // A fresh press of a key the PC's keyboard lacks: it only dismisses a
    // final screen held until a key.
    void other_key();
    // A keystroke already made by the host, from a terminal's characters.
    void type(machine::Keystroke keystroke);
    void toggle_pause();
    void change_speed(SpeedStep step);
    // The user closed the front end: the run ends at once.
    [[noreturn]] void close();

    // Moves the run to the frame showing `seconds` after power-on (the first
    // frame for a moment before it ends), paused there; the seek is made at
    // the end of the frame under way. Empty when it is made, else why not.
    std::string seek(double seconds);
    // While paused: `frames` frames on (or back, when negative), paused there.
    std::string step(long long frames);
    // While paused: `seconds` on or back from the frame shown.
    std::string step_seconds(double seconds);
    // The furthest frame reached so far.
    std::string seek_latest();

    // What the PC received from the user up to the frame shown, as
    // `--keys` takes it: FRAME:WHAT, comma-separated, WHAT a scan code in
    // two hexadecimal digits (bit 7 for a release), k and a keystroke in
    // four (scan code, character), or the processor changed to, pc or at.
    std::string kept_text() const;
    // Takes such a list as received before the run begins, to be replayed as
    // the run reaches each frame; empty when taken, else what is wrong.
    std::string keep_from_text(std::string_view text);
    // What is wrong with such a list, or empty.
    static std::string kept_text_problem(std::string_view text);
    // What opens this run at the frame shown: the processor it began on,
    // the scripted key, a moment within the frame, what the PC received.
    struct Reopening {
        const char* speed;  // "pc" or "at"
        std::optional<std::uint64_t> cycles;
        std::string seconds;  // to the millisecond, halfway through the frame's showing
        std::string keys;     // as kept_text gives it
    };
    Reopening reopening() const;
    // Where the run cannot be left by unwinding (a build without C++
    // exceptions), a seek back calls `reopen` with what opens the run at the
    // moment sought, and `reopen` does not return: it starts the program
    // afresh there by other means (the page loads its address again).
    void reopen_for_seeks_back(std::function<void(const Reopening&)> reopen) { reopen_ = std::move(reopen); }
    // The same as the program's options: "--speed pc --start-at 5.010 ...".
    std::string reopening_arguments() const;

    const RunStatus& status() const { return status_; }
    const machine::Machine& pc() const { return pc_; }
    // The card as it stands now, for a front end's panel.
    machine::CardPanel card_panel() const { return machine::read_card_panel(pc_); }
    // The card's 64 KiB as they stand now.
    std::span<const std::uint8_t> card_memory() const { return {pc_.card().memory(), machine::Card::memory_size}; }
    // Each write to the card's memory from here on told to `watcher`, for a
    // live view's glow; null stops it.
    void watch_writes(machine::WriteWatcher* watcher) { pc_.watch_writes(watcher); }
    Timeline timeline() const;
    // False at host speed, whose runs cannot be repeated.
    bool seekable() const { return repeatable_; }

private:
    struct Kept {
        enum class Kind { scan_code, keystroke, speed };
        std::uint64_t frame;  // received at this frame's end
        Kind kind;
        std::uint8_t scan_code = 0;
        machine::Keystroke keystroke{};
        machine::Speed speed = machine::Speed::pc;
    };
    // Thrown to leave the run under way for a run again from power-on.
    struct RunAgain {};

    static std::string parse_kept(std::string_view text, std::vector<Kept>& kept);
    void deliver_keys(machine::Keyboard& keyboard) override;
    void before_key_check(machine::Keyboard& keyboard) override;
    void wait_for_keys() override;
    void on_frame(const machine::Frame& frame) override;
    bool wants_picture(std::uint64_t end_dots, bool video_enabled) const override;
    void tell_status();
    std::string seek_to(std::uint64_t dots);
    std::uint64_t aimed_dots() const;
    std::uint64_t aimed_frame() const;
    std::uint64_t reached_dots() const;
    std::uint64_t frames_ended_by(std::uint64_t dots) const;
    std::uint64_t end_of_frame(std::uint64_t frame) const;
    void start_run_again();
    void replay_kept(machine::Keyboard& keyboard, std::uint64_t frame);
    void keep(Kept kept);
    bool reached_target() const;
    void end_seek();
    void finish_seek();
    void hand_out_again();
    void show_front_end_where_it_stops();
    void set_frames_wanted();
    // Halfway through the showing of the frame that shows at `dots`, to the millisecond.
    std::string moment_text(std::uint64_t dots) const;

    machine::Machine& pc_;
    FrontEnd* front_end_;
    std::optional<std::uint64_t> scripted_cycles_;
    std::optional<ScriptedUser> scripted_user_;
    std::vector<machine::FrameObserver*> recorders_;
    machine::Keyboard* keyboard_ = nullptr;  // while the front end is asked for keys
    RunStatus status_;
    bool dismissed_ = false;  // the final screen has had its key

    machine::Speed start_speed_;
    bool repeatable_;
    std::vector<std::uint64_t> frame_ends_;  // each frame's end on this timeline, from the first
    std::vector<Kept> kept_;                 // in the order received
    std::size_t next_kept_ = 0;              // the first not yet replayed in the run under way
    std::optional<std::uint64_t> requested_dots_;  // a seek asked for, made at the frame's end
    std::optional<std::uint64_t> target_dots_;     // the seek under way: the moment it stops at
    machine::Pace pace_before_seek_;
    bool front_end_missed_frames_ = false;  // its next frame shows every row as changed
    std::vector<std::uint8_t> every_row_;
    bool observing_ = false;  // attached to the machine for its frames
    bool repeating_ = false;  // a frame handed out again, which the recordings have had
    bool front_end_has_last_picture_ = true;  // the last frame it was given was scanned out
    std::function<void(const Reopening&)> reopen_;
};

}  // namespace frontends
