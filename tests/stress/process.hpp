#pragma once
// Runs the installed-to-be program as a user would: its own process, no
// terminal, standard input from /dev/null, and what it writes captured.
#include <csignal>
#include <filesystem>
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

// The program under test, as the build made it.
std::string program();

std::string read_file(const std::filesystem::path& path);

// The arguments as a user would type them, for a test case's printed name.
std::string as_typed(const std::vector<std::string>& arguments);

}  // namespace stress
