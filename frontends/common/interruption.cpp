#include "frontends/common/interruption.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "frontends/common/run_end.hpp"

namespace frontends {

namespace {

volatile std::sig_atomic_t caught_signal = 0;

extern "C" void note_signal(int signal_number) { caught_signal = signal_number; }

constexpr int interruption_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int ignored_signals[] = {SIGPIPE, SIGXFSZ};

// The crashes: a handler a library put in for one (the terminal's, which
// restores the screen; a sanitizer's) is called after ours.
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS};

// Every other signal whose default action ends the program and that a
// handler can catch, but the interruptions and the ignored ones: ours only
// while nothing else has one for it (a profiler's SIGPROF stays its own).
std::vector<int> other_ending_signals()
{
    std::vector<int> signals = {SIGTRAP, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGSTKFLT, SIGPOLL, SIGPWR};
    for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) signals.push_back(real_time);
    return signals;
}

std::atomic<void (*)()> display_restore{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free, "the handler reads it without locks");

// What each ending signal did before our handler was put in front of it:
// the default, or a library's handler, called in turn.
struct sigaction previous_actions[NSIG];

// The table of files to remove, filled before a signal can need it.
struct Listed {
    std::atomic<int> state{0};  // free, being filled, listed
    int folder = -1;
    char name[NAME_MAX + 1] = {};
};
enum : int { free_slot, filling, listed };
constexpr int table_size = 16;
Listed table[table_size];
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the table without locks");

bool is_function(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) != 0
               ? action.sa_sigaction != nullptr
               : action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN && action.sa_handler != nullptr;
}

// Removes the temporaries and restores the display, then lets the signal do
// what it did before.
extern "C" void remove_and_end(int signal_number, siginfo_t* information, void* context)
{
    const int saved_errno = errno;
    remove_listed_temporaries();
    if (void (*const restore)() = display_restore.load()) restore();
    const struct sigaction next = previous_actions[signal_number];
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    if (is_function(next)) {
        if ((next.sa_flags & SA_SIGINFO) != 0) next.sa_sigaction(signal_number, information, context);
        else next.sa_handler(signal_number);
    }
    errno = saved_errno;
    // Delivered, with the default action, once this handler returns (a fault
    // would come back anyway when the faulting instruction runs again).
    raise(signal_number);
}

// A stack for the handler, so that it runs even when the stack overflowed.
void give_handlers_a_stack()
{
    stack_t current {};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;  // someone's already
    static std::vector<char> memory(std::max<std::size_t>(64 * 1024, static_cast<std::size_t>(MINSIGSTKSZ)));
    stack_t ours {};
    ours.ss_sp = memory.data();
    ours.ss_size = memory.size();
    sigaltstack(&ours, nullptr);
}

}  // namespace

void catch_interruptions()
{
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : interruption_signals) {
        struct sigaction before {};
        if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal_number, &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signal_number : ignored_signals) sigaction(signal_number, &ignore, nullptr);
    give_handlers_a_stack();
    static const bool registered = std::atexit(remove_listed_temporaries) == 0;
    (void)registered;
    keep_removing_temporaries();
}

void keep_removing_temporaries()
{
    struct sigaction ours {};
    ours.sa_sigaction = remove_and_end;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&ours.sa_mask);
    const auto put_in_front = [&ours](int signal_number, bool after_another) {
        struct sigaction before {};
        if (sigaction(signal_number, nullptr, &before) != 0) return;
        if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction == remove_and_end) return;  // in front already
        if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN) return;  // ignored from the start
        if (is_function(before) && !after_another) return;                                // someone else's
        previous_actions[signal_number] = before;
        sigaction(signal_number, &ours, nullptr);
    };
    for (const int signal_number : crash_signals) put_in_front(signal_number, true);
    for (const int signal_number : other_ending_signals()) put_in_front(signal_number, false);
}

void restore_on_ending_signal(void (*restore)()) { display_restore = restore; }

int interruption() { return caught_signal; }

int list_temporary(int folder, const char* name)
{
    if (std::strlen(name) > NAME_MAX) return -1;
    for (int slot = 0; slot < table_size; ++slot) {
        int expected = free_slot;
        if (!table[slot].state.compare_exchange_strong(expected, filling)) continue;
        table[slot].folder = folder;
        std::strcpy(table[slot].name, name);
        table[slot].state = listed;
        return slot;
    }
    return -1;
}

void unlist_temporary(int slot)
{
    if (slot >= 0 && slot < table_size) table[slot].state = free_slot;
}

void remove_listed_temporaries()
{
    for (Listed& entry : table)
        if (entry.state == listed) unlinkat(entry.folder, entry.name, 0);
}

void throw_if_interrupted()
{
    if (const int signal_number = interruption(); signal_number != 0)
        throw RunEnded{128 + signal_number, std::string("stopped by ") + strsignal(signal_number)};
}

}  // namespace frontends
