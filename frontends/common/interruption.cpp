#include "frontends/common/interruption.hpp"

#include <csignal>
#include <cstring>
#include <string>

#include "frontends/common/run_end.hpp"

namespace frontends {

namespace {

volatile std::sig_atomic_t caught_signal = 0;

extern "C" void note_signal(int signal_number) { caught_signal = signal_number; }

}  // namespace

void catch_interruptions()
{
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal_number, &action, nullptr);
}

int interruption() { return caught_signal; }

void throw_if_interrupted()
{
    if (const int signal_number = interruption(); signal_number != 0)
        throw RunEnded{128 + signal_number, std::string("stopped by ") + strsignal(signal_number)};
}

void InterruptionWatch::deliver_keys(machine::Keyboard& keyboard)
{
    throw_if_interrupted();
    if (inner_ != nullptr) inner_->deliver_keys(keyboard);
}

}  // namespace frontends
