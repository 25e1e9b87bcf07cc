#pragma once
// Where a person watches the run: takes each frame the card shows and gives
// the keystrokes typed since. Closing it restores whatever it took over.
#include "machine/machine.hpp"

namespace frontends {

class FrontEnd : public machine::FrameObserver, public machine::KeySource {
public:
    // Called once the run is over: a front end that can keep the final screen
    // in view shows it until the user is done with it; throws RunEnded when a
    // signal ends the wait. Others return at once.
    virtual void show_end() {}
};

}  // namespace frontends
