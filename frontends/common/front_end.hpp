#pragma once
// Where a person watches the run: takes each frame the card shows and gives
// the keystrokes typed since. Closing it restores whatever it took over.
#include "machine/machine.hpp"

namespace frontends {

class FrontEnd : public machine::FrameObserver, public machine::KeySource {
public:
    // The machine it watches, for a front end that changes its pace or
    // pauses it; given once the machine is built.
    virtual void attach(machine::Machine& /*pc*/) {}
    // The program has returned. A front end that keeps the final screen in
    // view says so by `showing_end` and is given the card's frames, and asked
    // for keys, until the user is done with it; the others close at once.
    virtual void program_ended() {}
    virtual bool showing_end() const { return false; }
};

}  // namespace frontends
