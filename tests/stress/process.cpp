/*
 * Starts the program under test in a child process, waits for it to end and gathers how it ended
 * and what it wrote. The parent prepares arguments and an optional pipe, then forks; the child
 * wires descriptors 0 to 2, changes directory and execs. Meanwhile the parent may watch a folder
 * for a sign of progress, call a hook and send a signal. Output is read back only after the child
 * has been waited for, so the files are complete by then.
 */
#include "tests/stress/process.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace stress {

std::string program() { return HGCDEMO_PROGRAM; }

std::string read_file(const std::filesystem::path& path)
{
    // A file that can't be opened yields an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string as_typed(const std::vector<std::string>& arguments)
{
    std::string typed;
    for (const std::string& argument : arguments) typed += (typed.empty() ? "" : " ") + argument;
    return typed;
}

namespace {

bool under_way(const std::filesystem::path& directory, const std::string& marker)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (entry.path().filename().string().find(marker) == std::string::npos) continue;
        // On failure file_size returns the largest uintmax_t, which would pass the size test
        // alone; checking error as well rules that out.
        if (std::filesystem::file_size(entry.path(), error) > 0 && !error) return true;
    }
    return false;
}

}  // namespace

// Leaves the other Launch fields at their defaults: both streams are captured, and with no
// signal_after set, a signal waits for the marker.
Outcome run(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
            int signal_after_start, const std::string& ready_marker)
{
    Launch launch;
    launch.arguments = arguments;
    launch.directory = directory;
    launch.signal = signal_after_start;
    launch.ready_marker = ready_marker;
    return run(launch);
}

// For example, a run ended by signal 9 gives 137.
int shell_status(const Outcome& outcome) { return outcome.signal != 0 ? 128 + outcome.signal : outcome.exit_status; }

Outcome run(const Launch& launch)
{
    const auto out_path = launch.directory / ".stdout", err_path = launch.directory / ".stderr";
    std::vector<std::string> argv_strings{program()};
    argv_strings.insert(argv_strings.end(), launch.arguments.begin(), launch.arguments.end());
    // These pointers lead into argv_strings, which must not be changed from here until execv. The
    // null pointer marks the end of the list.
    std::vector<char*> argv;
    for (auto& argument : argv_strings) argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The pipe's reading end is closed before the program starts: it can only fail to write.
    int pipe_ends[2] = {-1, -1};
    const bool pipe_wanted = launch.out == Launch::Stream::closed_pipe || launch.err == Launch::Stream::closed_pipe;
    if (pipe_wanted) {
        if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        close(pipe_ends[0]);
    }

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec: the test may have threads.
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The output files are opened before chdir, so a relative directory is resolved from the
        // parent's working directory. A failed setup shows up as exit status 126, a failed execv
        // as 127.
        if (in < 0 || out < 0 || err < 0 || chdir(launch.directory.c_str()) != 0) _exit(126);
        // dup2 clears close-on-exec on the copy, so descriptors 0 to 2 survive execv while the
        // originals vanish.
        const auto place = [&](Launch::Stream stream, int captured, int descriptor) {
            if (stream == Launch::Stream::captured) dup2(captured, descriptor);
            else if (stream == Launch::Stream::closed_pipe) dup2(pipe_ends[1], descriptor);
            else close(descriptor);
        };
        dup2(in, 0);
        place(launch.out, out, 1);
        place(launch.err, err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pipe_wanted) close(pipe_ends[1]);

    int status = 0;
    bool reaped = false;
    // Both callers get here before the child is reaped, so its pid can't have passed to another
    // process, even if it has already exited.
    const auto send_signal = [&] {
        if (launch.when_ready) launch.when_ready();
        kill(child, launch.signal);
    };
    if (launch.signal != 0 && launch.signal_after) {
        std::this_thread::sleep_for(*launch.signal_after);
        send_signal();
    } else if (launch.signal != 0 || launch.when_ready) {
        const auto folder = launch.ready_folder.empty() ? launch.directory : launch.ready_folder;
        while (!reaped) {
            // Polling without blocking lets the loop end when the program finishes before a marked
            // file fills; then no signal is sent and when_ready isn't called.
            reaped = waitpid(child, &status, WNOHANG) == child;
            if (!reaped && under_way(folder, launch.ready_marker)) {
                if (launch.signal != 0) send_signal();
                else launch.when_ready();
                break;
            }
            std::this_thread::yield();
        }
    }
    while (!reaped) reaped = waitpid(child, &status, 0) == child || errno != EINTR;
    Outcome result;
    // Only one of these two applies, so a signalled run keeps exit_status at -1 and a normal exit
    // keeps signal at 0, which shell_status relies on.
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    if (launch.out == Launch::Stream::captured) result.out = read_file(out_path);
    if (launch.err == Launch::Stream::captured) result.err = read_file(err_path);
    return result;
}

}  // namespace stress
