#pragma once
// Where a person watches the run: takes each frame the card shows and gives
// the keystrokes typed since. Closing it restores whatever it took over.
#include "machine/machine.hpp"

namespace frontends {

class FrontEnd : public machine::FrameObserver, public machine::KeySource {};

}  // namespace frontends
