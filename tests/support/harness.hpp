#pragma once
// What the tests share: a fresh machine with the program freshly loaded and
// its trace captured in memory, and a way to read page 1 straight from the card.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/detail/services.hpp"
#include "machine/machine.hpp"

namespace test_support {

// A machine as it powers on, except that page 1 is mapped (03h in the
// configuration switch, as graphics_mode leaves it) so that drawing reaches
// memory without the mode switch's events in the trace.
class TracedMachine {
public:
    explicit TracedMachine(machine::Speed speed = machine::Speed::pc);
    TracedMachine(const TracedMachine&) = delete;
    TracedMachine& operator=(const TracedMachine&) = delete;
    ~TracedMachine();

    machine::Machine& pc() { return pc_; }
    machine::Card& card() { return machine::detail::Services(pc_).card(); }

    // Every event so far, the header left out, one string a line.
    std::vector<std::string> events();
    // Forgets the events so far, so that a test sees only what follows.
    void forget_events();
    // What the console received, concatenated.
    const std::string& console() const { return console_; }

    // Page 1 as the card holds it, whatever is mapped.
    bool lit(int x, int y) const;
    std::size_t lit_count() const;

private:
    machine::Machine pc_;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_ = nullptr;
    std::size_t consumed_ = 0;
    std::string console_;
};

// The machine's keyboard, to type on as a key source would.
inline machine::Keyboard& keyboard(TracedMachine& pc) { return machine::detail::Services(pc.pc()).keyboard(); }

// Only the frame-buffer events of a list.
std::vector<std::string> page_events(const std::vector<std::string>& events);

}  // namespace test_support
