#pragma once
// One run of the demonstration, as the native program and the page both
// have it: the program run on the machine to its end, the scripted key of a
// run that asks for one, the user's keys, pause and speed steps from the
// front end, the status told back to it, a signal's stop, the recordings
// ended with the program, and the final screen held as long as the front end
// wants it. The front end shows pictures and takes keys; the rest is here.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "frontends/common/front_end.hpp"
#include "frontends/common/run_end.hpp"
#include "frontends/common/run_status.hpp"
#include "frontends/headless/scripted_user.hpp"
#include "machine/machine.hpp"

namespace frontends {

class RunSession : private machine::KeySource {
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

    const RunStatus& status() const { return status_; }
    const machine::Machine& pc() const { return pc_; }

private:
    void deliver_keys(machine::Keyboard& keyboard) override;
    void before_key_check(machine::Keyboard& keyboard) override;
    void wait_for_keys() override;
    void tell_status();

    machine::Machine& pc_;
    FrontEnd* front_end_;
    std::optional<ScriptedUser> scripted_user_;
    std::vector<machine::FrameObserver*> recorders_;
    machine::Keyboard* keyboard_ = nullptr;  // while the front end is asked for keys
    RunStatus status_;
    bool dismissed_ = false;  // the final screen has had its key
};

}  // namespace frontends
