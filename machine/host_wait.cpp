#include "machine/host_wait.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A turn through a message, which no timer clamp delays (timers that nest
// wait four milliseconds at least).
EM_ASYNC_JS(void, take_message_turn, (), {
    await new Promise(resolve => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(null);
    });
});
#else
#include <thread>
#endif

namespace machine {

#ifdef __EMSCRIPTEN__

namespace {

// How late a browser's timer may wake: it takes the wait to this near its
// end, message turns take it the rest of the way, so that a wait for the
// card's vertical sync (under a millisecond long) does not sleep through it.
constexpr auto timer_lateness = std::chrono::milliseconds(5);

}  // namespace

void rest_until(std::chrono::steady_clock::time_point due)
{
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    if (wait.count() > 0) emscripten_sleep(static_cast<unsigned>(wait.count()));
}

void wait_until(std::chrono::steady_clock::time_point due)
{
    rest_until(due - timer_lateness);
    while (std::chrono::steady_clock::now() < due) take_message_turn();
}

void give_host_a_turn() { take_message_turn(); }

#else

void wait_until(std::chrono::steady_clock::time_point due) { std::this_thread::sleep_until(due); }

void rest_until(std::chrono::steady_clock::time_point due) { std::this_thread::sleep_until(due); }

void give_host_a_turn() {}

#endif

}  // namespace machine
