#include "tests/stress/process.hpp"

#include <fcntl.h>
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
        if (std::filesystem::file_size(entry.path(), error) > 0 && !error) return true;
    }
    return false;
}

}  // namespace

Outcome run(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
            int signal_after_start, const std::string& ready_marker)
{
    const auto out_path = directory / ".stdout", err_path = directory / ".stderr";
    std::vector<std::string> argv_strings{program()};
    argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argv_strings) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(126);
        dup2(in, 0), dup2(out, 1), dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    bool reaped = false;
    if (signal_after_start != 0) {
        // Wait, without a deadline, for the run to show it is under way.
        while (!reaped) {
            reaped = waitpid(child, &status, WNOHANG) == child;
            if (!reaped && under_way(directory, ready_marker)) {
                kill(child, signal_after_start);
                break;
            }
            std::this_thread::yield();
        }
    }
    while (!reaped) reaped = waitpid(child, &status, 0) == child || errno != EINTR;
    Outcome result;
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

}  // namespace stress
