#pragma once
// Waiting for the wall clock on the host the machine runs on. In a browser
// the program shares its one thread with the page, so a wait is the page's
// turn (drawing, keys) instead of a sleep of the thread.
#include <chrono>

namespace machine {

// Returns once the steady clock has reached `due`, at once if it has.
void wait_until(std::chrono::steady_clock::time_point due);
// The same where waking a little late does no harm (a browser's timers wake
// up to a few milliseconds late): it costs the host nothing while it waits.
void rest_until(std::chrono::steady_clock::time_point due);
// In a browser, lets the page have a turn now; elsewhere nothing.
void give_host_a_turn();

}  // namespace machine
