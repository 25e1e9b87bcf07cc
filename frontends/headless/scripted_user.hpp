#pragma once
// The user of a headless run: presses one key once the demonstration has run
// a given number of whole cycles.
#include <cstdint>

#include "machine/keyboard.hpp"
#include "machine/machine.hpp"

namespace frontends {

class ScriptedUser : public machine::KeySource {
public:
    explicit ScriptedUser(std::uint64_t cycles, machine::Keystroke key = {machine::scan::space, ' '})
        : cycles_(cycles), key_(key)
    {
    }

    void deliver_keys(machine::Keyboard& /*keyboard*/) override {}
    // The program's flush asks once and hears that no key is waiting; after
    // that it asks before every cycle. The key goes in just before the check
    // that follows the last cycle wanted.
    void before_key_check(machine::Keyboard& keyboard) override
    {
        if (pressed_) return;
        if (empty_answers_ > cycles_) {
            keyboard.type(key_);
            pressed_ = true;
        } else if (!keyboard.buffer().peek()) {
            ++empty_answers_;
        }
    }

private:
    std::uint64_t cycles_;
    machine::Keystroke key_;
    std::uint64_t empty_answers_ = 0;
    bool pressed_ = false;
};

}  // namespace frontends
