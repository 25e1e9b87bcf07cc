#pragma once
// Runs the installed-to-be program as a user would: its own process, no
// terminal, standard input from /dev/null, and what it writes captured.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace stress {

struct Outcome {
    int exit_status = -1;  // when it exited
    int signal = 0;        // when a signal ended it
    std::string out, err;
};

// Runs the program with `arguments` in `directory`; `signal_after_start`,
// when not 0, is sent once a file in `directory` whose name holds
// `ready_marker` has something in it, which shows the run is under way.
Outcome run(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
            int signal_after_start = 0, const std::string& ready_marker = {});

// A run with more said about how it starts: what its standard output and
// error are, and when a signal is sent.
struct Launch {
    enum class Stream {
        captured,     // into a file, read back into the Outcome
        closed,       // not open at all when the program starts
        closed_pipe,  // a pipe whose reader is gone, as in `hgcdemo | true`
    };
    std::vector<std::string> arguments;
    std::filesystem::path directory;  // where it runs; the captured streams go here as .stdout and .stderr
    Stream out = Stream::captured, err = Stream::captured;
    int signal = 0;  // when not 0, sent:
    std::optional<std::chrono::microseconds> signal_after;  // that long after the start, when set
    std::filesystem::path ready_folder;  // else once a file here (the directory when empty)
    std::string ready_marker;            // whose name holds this has something in it
    std::function<void()> when_ready;    // called then, before the signal is sent
};

// Runs it, with no core dump should the signal be one that makes them.
Outcome run(const Launch& launch);

// As a shell reports it: the exit status, or 128 + the signal that ended it.
int shell_status(const Outcome& outcome);

// The program under test, as the build made it.
std::string program();

std::string read_file(const std::filesystem::path& path);

// The arguments as a user would type them, for a test case's printed name.
std::string as_typed(const std::vector<std::string>& arguments);

}  // namespace stress
