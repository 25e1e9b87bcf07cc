#pragma once
// Inside the installed machine, for the seam's services (machine/bus.cpp,
// bios.cpp, keyboard.cpp, console.cpp) and for tests that set the card up
// by hand: the parts a service changes and the hooks it calls. Only machine/
// and seam/ see this header; front ends and app/ cannot include it.
#include <string_view>

#include "machine/machine.hpp"
#include "machine/processor.hpp"
#include "machine/trace.hpp"

namespace machine::detail {

class Services {
public:
    explicit Services(Machine& pc) : pc_(pc) {}

    Card& card() const { return pc_.card_; }
    Bios& bios() const { return pc_.bios_; }
    Keyboard& keyboard() const { return pc_.keyboard_; }
    const Costs& costs() const;
    TraceWriter* trace() const { return pc_.trace_.get(); }
    WriteWatcher* write_watcher() const { return pc_.write_watcher_; }

    // The clock has reached its deadline: frames, input and pacing catch up.
    void reach_deadline() const { pc_.reach_deadline(); }
    // Page 1 is mapped or unmapped: the configuration switch was written.
    void update_bus_mapping() const { pc_.update_bus_mapping(); }
    void before_key_check() const { pc_.before_key_check(); }
    // At host speed a poll of the status port that would find the sync as
    // the last one did waits, without spinning, until the wall clock reaches
    // the sync's next edge.
    void before_status_read() const { pc_.before_status_read(); }
    bool in_vertical_sync() const { return pc_.in_vertical_sync(); }
    void write_console(std::string_view text) const { pc_.console_(text); }

private:
    Machine& pc_;
};

// The machine installed behind the seam.
Services installed_machine();

}  // namespace machine::detail
