#pragma once
// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run at the next frame, so that
// recordings are finished and the terminal restored before the program leaves.
#include "machine/machine.hpp"

namespace frontends {

// Installs the handlers; call before any library that would install its own.
void catch_interruptions();
// The signal caught, or 0.
int interruption();
// Throws RunEnded with status 128 + signal once a signal has been caught.
void throw_if_interrupted();

// Passes keys through from `inner` (if any), once no signal has been caught.
class InterruptionWatch : public machine::KeySource {
public:
    explicit InterruptionWatch(machine::KeySource* inner) : inner_(inner) {}
    void deliver_keys(machine::Keyboard& keyboard) override;

private:
    machine::KeySource* inner_;
};

}  // namespace frontends
