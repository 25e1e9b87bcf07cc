#pragma once
// Signals. SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run at the next frame,
// so that recordings are finished and the terminal restored before the
// program leaves. SIGPIPE and SIGXFSZ are ignored, so that a closed pipe or
// a file-size limit is a failed write, reported as one. Any other signal that
// would end the program first removes the temporary files listed below and
// restores what a display took over, then ends it as it would have: a crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL,
// SIGSYS), after any handler a library has for it; SIGUSR1, SIGALRM and the
// like while no library has one.
namespace frontends {

// Installs the handlers; call first thing in main, before any output file is
// created and before any library that would install its own. A signal that
// was ignored when the program started (nohup, a background job) stays
// ignored.
void catch_interruptions();
// Puts the handlers for the signals that end the program back in front,
// calling whatever handler a library put in since (the terminal's, which
// restores the screen after a crash) once the temporary files are removed.
// Call after opening and after closing a display.
void keep_removing_temporaries();
// What a display took over (the terminal's modes and screen), put back by
// the handler of every signal that ends the program but the four above, which
// end the run and close the display as a key would: crashes, SIGUSR1, SIGALRM
// and the rest. `restore` uses async-signal-safe calls only; one at a time,
// null for none.
void restore_on_ending_signal(void (*restore)());
// The signal caught, or 0.
int interruption();
// Throws RunEnded with status 128 + signal once a signal has been caught.
void throw_if_interrupted();

// Files to remove however the program ends: the temporary files outputs are
// written under. A fixed table, so that a signal handler can go through it
// with async-signal-safe calls only (unlinkat).
//
// Lists `name` in the folder open as `folder`; -1 when the table is full
// (the file is then removed on every way out but a signal's).
int list_temporary(int folder, const char* name);
// Takes the file off the list, once it is renamed or removed.
void unlist_temporary(int slot);
// Removes every listed file; async-signal-safe.
void remove_listed_temporaries();

}  // namespace frontends
