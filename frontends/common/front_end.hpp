#pragma once
// Where a person watches the run: shows each frame the card finishes and
// passes on what the user does, through the run session. The session does
// the rest (pause, speed, the program's end, the status), so a front end only
// shows pictures and takes keys. Closing it restores whatever it took over.
#include "frontends/common/run_status.hpp"
#include "machine/machine.hpp"

namespace frontends {

class RunSession;

// What a front end does with the final screen once the program has returned.
enum class FinalScreen {
    closes,          // nothing: the front end closes at once
    until_key,       // holds it until a fresh key press (or a close)
    while_open,      // holds it for as long as the front end is open
};

class FrontEnd : public machine::FrameObserver {
public:
    // Tells `session` what the user has done since it was last asked: keys
    // for the PC, pause, speed, a close. Called at every frame's end and,
    // while paused, after each wait.
    virtual void take_input(RunSession& session) = 0;
    // While the run is paused: waits a short while for the user.
    virtual void wait_for_input() = 0;
    // How the run goes has changed: the title, the status line, the page's bar.
    virtual void show_status(const RunStatus& status) = 0;
    virtual FinalScreen final_screen() const { return FinalScreen::closes; }
};

}  // namespace frontends
