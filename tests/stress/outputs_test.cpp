// Outputs never harm what their names point at, and nothing harms them. Each
// case makes a small fixture in a scratch folder, runs the program on it as
// a user (or an attacker) would, and checks the exit status, the one line on
// standard error and what is left on disk:
//   a FIFO or a character device is written straight through and stays what
//   it is; a symbolic link stays a link and its target gets the content; an
//   existing file keeps its permissions and owner; two outputs naming one
//   file, however spelt, are refused before anything is written, and so is an
//   output on the file standard output goes to; closed standard streams, a
//   closed pipe and signals (early ones, crashes) leave no temporary file and
//   no output holding what was not its own; a name of 255 bytes works; a
//   file name's control characters are escaped in the message; a failed
//   write says why, in one wording for every output; and a name whose
//   extension says another picture format is refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/scratch/scratch_folder.hpp"
#include "tests/stress/process.hpp"

namespace {

namespace fs = std::filesystem;
using stress::Launch;
using namespace std::chrono_literals;

constexpr int exit_usage = 2;
constexpr int exit_output_failed = 3;

// Built with AddressSanitizer, the program hands SIGSEGV, SIGBUS and SIGFPE
// on to the sanitizer's handler, once the temporary files are removed, and it
// reports them and leaves with its own status.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// A run that finishes at once.
std::vector<std::string> quick(std::vector<std::string> options)
{
    const std::vector<std::string> run = {"--fast", "--display", "none", "--cycles", "0"};
    options.insert(options.begin(), run.begin(), run.end());
    return options;
}

// A real-time run that lasts until a signal ends it.
std::vector<std::string> long_run(std::vector<std::string> options)
{
    const std::vector<std::string> run = {"--display", "none", "--cycles", "100"};
    options.insert(options.begin(), run.begin(), run.end());
    return options;
}

const std::vector<std::string> all_three = {"--trace", "run.trace", "--record", "run.gif", "--screenshot", "run.png"};

// What the quick run writes to ordinary files, to compare with.
struct Reference {
    std::string trace, gif, png, report;
};

const Reference& reference()
{
    static const Reference made = [] {
        const tests::ScratchFolder folder("outputs-reference");
        const stress::Outcome result = stress::run(quick(all_three), folder.path());
        return Reference{stress::read_file(folder.file("run.trace")), stress::read_file(folder.file("run.gif")),
                         stress::read_file(folder.file("run.png")), result.out};
    }();
    return made;
}

// The names in a folder but the captured streams, sorted.
std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != ".stdout" && name != ".stderr") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> temporaries_in(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const std::string& name : names_in(folder))
        if (name.find(".partial-") != std::string::npos) found.push_back(name);
    return found;
}

// Reads a FIFO on its own thread, all of it or the first bytes only.
class FifoReader {
public:
    FifoReader(fs::path path, std::size_t at_most) : path_(std::move(path))
    {
        thread_ = std::thread([this, at_most] {
            const int descriptor = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (descriptor >= 0) {
                char buffer[4096];
                while (got_.size() < at_most) {
                    const ssize_t length = read(descriptor, buffer, std::min(sizeof buffer, at_most - got_.size()));
                    if (length <= 0) break;
                    got_.append(buffer, static_cast<std::size_t>(length));
                }
                close(descriptor);
            }
            done_ = true;
        });
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    ~FifoReader() { finish(); }

    // What was read, once the program has gone; a reader still waiting for a
    // writer that never came is let go.
    const std::string& finish()
    {
        while (!done_) {
            const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) close(writer);
            std::this_thread::sleep_for(1ms);
        }
        if (thread_.joinable()) thread_.join();
        return got_;
    }

private:
    fs::path path_;
    std::string got_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// One case's fixture and run.
struct Scene {
    fs::path folder;
    Launch launch;
    std::unique_ptr<FifoReader> reader;
    std::string skip;  // why the case cannot be made here
    std::vector<std::function<void()>> undo;  // what the fixture must take down before its folder goes
};

struct Case {
    const char* name;
    std::function<void(Scene&)> prepare;  // makes the fixture and says how to run
    int status;                           // as a shell reports it
    // What the one line on standard error mentions; none: nothing on it.
    std::vector<std::string> err;
    // Every name left in the folder afterwards.
    std::vector<std::string> left;
    std::function<void(Scene&, const stress::Outcome&)> check = {};  // what else must hold
    // For a signal sent at the start, which may come before the program can
    // catch it: then nothing is on standard error, and only some of `left`.
    bool may_die_at_start = false;
    // For a crash signal that a sanitizer reports in its own way.
    bool sanitizer_reports = false;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void make_fifo(Scene& scene, const std::string& name, std::size_t read_at_most = std::string::npos)
{
    ASSERT_EQ(mkfifo((scene.folder / name).c_str(), 0644), 0);
    scene.reader = std::make_unique<FifoReader>(scene.folder / name, read_at_most);
}

// A character device like the null device (1:3), made in the scratch folder.
void make_device(Scene& scene, const std::string& name, mode_t type, dev_t number)
{
    const fs::path path = scene.folder / name;
    if (mknod(path.c_str(), type | 0666, number) != 0) {
        scene.skip = "making device nodes is not permitted here";
        return;
    }
    if (type == S_IFCHR) {
        const int descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (descriptor < 0) scene.skip = "device nodes cannot be opened here (a nodev mount)";
        else close(descriptor);
    }
}

bool is_device(const fs::path& path, mode_t type, dev_t number)
{
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 && (status.st_mode & S_IFMT) == type && status.st_rdev == number;
}

const dev_t null_device = makedev(1, 3);
const dev_t full_device = makedev(1, 7);  // every write fails: No space left on device

// `from` shown again at `to`, a folder of its own, as a bind mount: one
// folder under two paths that no text comparison can tell are the same.
void bind_mount(Scene& scene, const std::string& from, const std::string& to)
{
    fs::create_directory(scene.folder / from);
    fs::create_directory(scene.folder / to);
    if (mount((scene.folder / from).c_str(), (scene.folder / to).c_str(), nullptr, MS_BIND, nullptr) != 0) {
        scene.skip = "bind mounts are not permitted here";
        return;
    }
    scene.undo.push_back([path = scene.folder / to] { umount2(path.c_str(), MNT_DETACH); });
}

// One of the outputs written to a device that takes nothing: the failure
// in the words every output's has, with the reason.
Case full_device_case(const char* name, const char* option)
{
    return Case{name,
                [option](Scene& scene) {
                    make_device(scene, "full", S_IFCHR, full_device);
                    scene.launch.arguments = quick({option, "full"});
                },
                exit_output_failed, {"writing full failed: " + std::string(std::strerror(ENOSPC))}, {"full"}};
}

// A name whose extension says another picture format than the option writes.
Case contradicting_name(const char* name, const char* option, const char* path, const char* says)
{
    return Case{name, [option, path](Scene& scene) { scene.launch.arguments = quick({option, path}); }, exit_usage,
                {std::string(option) + " " + path + ": the name says " + says}, {}};
}

void expect_reference_outputs(const fs::path& folder)
{
    EXPECT_EQ(stress::read_file(folder / "run.trace"), reference().trace) << "the trace holds more, or less, than its own";
    EXPECT_EQ(stress::read_file(folder / "run.gif"), reference().gif) << "the GIF holds more, or less, than its own";
    EXPECT_EQ(stress::read_file(folder / "run.png"), reference().png) << "the PNG holds more, or less, than its own";
}

// A long run's finished files, ended by a signal: whole, with nothing else in them.
void expect_whole_or_absent(const fs::path& folder)
{
    if (fs::exists(folder / "run.trace")) {
        const std::string trace = stress::read_file(folder / "run.trace");
        EXPECT_TRUE(trace.starts_with("# adapter-trace"));
        EXPECT_TRUE(trace.empty() || trace.back() == '\n') << "the trace ends inside a line";
    }
    if (fs::exists(folder / "run.gif")) {
        const std::string gif = stress::read_file(folder / "run.gif");
        EXPECT_TRUE(gif.starts_with("GIF89a"));
        EXPECT_EQ(gif.back(), ';') << "the recording has no trailer";
    }
}

Case clash(const char* name, std::function<void(Scene&)> make, std::string first, std::string second,
           std::vector<std::string> left = {})
{
    return Case{name,
                [make, first, second](Scene& scene) {
                    if (make) make(scene);
                    const auto spelt = [&scene](const std::string& path) {
                        return path.starts_with("ABS/") ? (scene.folder / path.substr(4)).string() : path;
                    };
                    scene.launch.arguments = quick({"--trace", spelt(first), "--record", spelt(second)});
                },
                exit_usage,
                {"--trace ", "--record ", "name the same file"},
                std::move(left),
                [](Scene& scene, const stress::Outcome&) {
                    if (fs::exists(scene.folder / "a") && !fs::is_symlink(scene.folder / "a")) {
                        EXPECT_EQ(stress::read_file(scene.folder / "a"), "old") << "a refused run wrote to a";
                    }
                }};
}

// A signal the program cannot turn into the end of the run, once the
// outputs are being written: it ends the program as before, and the
// temporary files go first.
Case ending_signal(const char* name, int signal_number)
{
    return Case{name,
                [signal_number](Scene& scene) {
                    scene.launch.arguments = long_run(all_three);
                    scene.launch.signal = signal_number;
                    scene.launch.ready_marker = ".partial-";
                    scene.launch.when_ready = [&scene] {
                        EXPECT_EQ(temporaries_in(scene.folder).size(), 3u) << "the outputs are not under way";
                    };
                },
                128 + signal_number,
                {},
                {},
                {},
                false,
                sanitized && (signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE)};
}

Case early_signal(const char* name, std::chrono::microseconds after)
{
    return Case{name,
                [after](Scene& scene) {
                    scene.launch.arguments = long_run({"--trace", "run.trace", "--record", "run.gif"});
                    scene.launch.signal = SIGTERM;
                    scene.launch.signal_after = after;
                },
                128 + SIGTERM,
                {"stopped by Terminated"},
                {"run.gif", "run.trace"},
                [](Scene& scene, const stress::Outcome&) { expect_whole_or_absent(scene.folder); },
                true};
}

const std::string name_of_255(255, 'n');
// 127 two-byte characters and one more byte: the temporary's name is cut
// short, at a character's start.
const std::string utf8_name_of_255 = [] {
    std::string name;
    for (int i = 0; i < 127; ++i) name += "\u00e9";
    return name + "t";
}();

const Case cases[] = {
    {"fifo_with_reader",
     [](Scene& scene) {
         make_fifo(scene, "fifo");
         scene.launch.arguments = quick({"--trace", "fifo"});
     },
     0, {}, {"fifo"},
     [](Scene& scene, const stress::Outcome&) {
         EXPECT_EQ(scene.reader->finish(), reference().trace) << "the reader did not get the whole trace";
         EXPECT_EQ(fs::status(scene.folder / "fifo").type(), fs::file_type::fifo);
     }},
    {"gif_to_a_fifo_whose_reader_leaves",
     [](Scene& scene) {
         make_fifo(scene, "fifo", 1);
         // A whole cycle's recording, more than the pipe holds.
         scene.launch.arguments = {"--fast", "--display", "none", "--cycles", "1", "--record", "fifo"};
     },
     exit_output_failed, {"writing fifo failed: " + std::string(std::strerror(EPIPE))}, {"fifo"},
     [](Scene& scene, const stress::Outcome&) { scene.reader->finish(); }},
    full_device_case("trace_to_a_full_device", "--trace"),
    full_device_case("gif_to_a_full_device", "--record"),
    full_device_case("png_to_a_full_device", "--screenshot"),
    contradicting_name("gif_named_png", "--record", "out.png", "PNG, but --record writes a GIF"),
    contradicting_name("gif_named_jpeg_in_capitals", "--record", "out.JPEG", "JPEG, but --record writes a GIF"),
    contradicting_name("png_named_gif", "--screenshot", "x.gif", "GIF, but --screenshot writes a PNG"),
    contradicting_name("trace_named_gif", "--trace", "run.gif", "GIF, but --trace writes a text trace"),
    {"names_that_say_no_other_format",
     [](Scene& scene) { scene.launch.arguments = quick({"--trace", "run.log", "--record", "cycle", "--screenshot", "shot.PNG"}); },
     0, {}, {"cycle", "run.log", "shot.PNG"}},
    {"fifo_whose_reader_leaves",
     [](Scene& scene) {
         make_fifo(scene, "fifo", 1);
         scene.launch.arguments = quick({"--trace", "fifo"});
     },
     exit_output_failed, {"fifo"}, {"fifo"},
     [](Scene& scene, const stress::Outcome&) {
         scene.reader->finish();
         EXPECT_EQ(fs::status(scene.folder / "fifo").type(), fs::file_type::fifo);
     }},
    {"device_nodes",
     [](Scene& scene) {
         for (const char* name : {"null-1", "null-2", "null-3"}) make_device(scene, name, S_IFCHR, null_device);
         scene.launch.arguments = quick({"--trace", "null-1", "--record", "null-2", "--screenshot", "null-3"});
     },
     0, {}, {"null-1", "null-2", "null-3"},
     [](Scene& scene, const stress::Outcome&) {
         for (const char* name : {"null-1", "null-2", "null-3"})
             EXPECT_TRUE(is_device(scene.folder / name, S_IFCHR, null_device)) << name << " is no longer the device";
     }},
    {"block_device_refused",
     [](Scene& scene) {
         make_device(scene, "disk", S_IFBLK, makedev(259, 999999));  // none such: nothing could be written
         scene.launch.arguments = quick({"--trace", "disk"});
     },
     exit_usage, {"disk", "block device"}, {"disk"},
     [](Scene& scene, const stress::Outcome&) {
         EXPECT_TRUE(is_device(scene.folder / "disk", S_IFBLK, makedev(259, 999999)));
     }},
    {"symlink_to_a_file",
     [](Scene& scene) {
         write_file(scene.folder / "target.trace", "old");
         fs::create_symlink("target.trace", scene.folder / "link");
         scene.launch.arguments = quick({"--trace", "link"});
     },
     0, {}, {"link", "target.trace"},
     [](Scene& scene, const stress::Outcome&) {
         ASSERT_TRUE(fs::is_symlink(scene.folder / "link")) << "the link was replaced";
         EXPECT_EQ(fs::read_symlink(scene.folder / "link"), "target.trace");
         EXPECT_EQ(stress::read_file(scene.folder / "target.trace"), reference().trace);
     }},
    {"symlink_to_nothing_yet",
     [](Scene& scene) {
         fs::create_symlink("target.trace", scene.folder / "link");
         scene.launch.arguments = quick({"--trace", "link"});
     },
     0, {}, {"link", "target.trace"},
     [](Scene& scene, const stress::Outcome&) {
         ASSERT_TRUE(fs::is_symlink(scene.folder / "link")) << "the link was replaced";
         EXPECT_EQ(stress::read_file(scene.folder / "target.trace"), reference().trace);
     }},
    {"symlink_into_another_folder",
     [](Scene& scene) {
         fs::create_directory(scene.folder / "links");
         fs::create_directory(scene.folder / "targets");
         write_file(scene.folder / "targets" / "run.trace", "old");
         fs::create_symlink("../targets/run.trace", scene.folder / "links" / "run.trace");
         scene.launch.arguments = long_run({"--trace", "links/run.trace"});
         scene.launch.signal = SIGTERM;
         scene.launch.ready_folder = scene.folder / "targets";
         scene.launch.ready_marker = ".partial-";
         scene.launch.when_ready = [&scene] {
             EXPECT_TRUE(temporaries_in(scene.folder / "links").empty()) << "the temporary is beside the link";
         };
     },
     128 + SIGTERM, {"stopped by Terminated"}, {"links", "targets"},
     [](Scene& scene, const stress::Outcome&) {
         EXPECT_TRUE(fs::is_symlink(scene.folder / "links" / "run.trace")) << "the link was replaced";
         EXPECT_EQ(names_in(scene.folder / "targets"), std::vector<std::string>{"run.trace"});
         expect_whole_or_absent(scene.folder / "targets");
     }},
    {"private_file_stays_private",
     [](Scene& scene) {
         write_file(scene.folder / "run.trace", "old");
         fs::permissions(scene.folder / "run.trace", fs::perms::owner_read | fs::perms::owner_write);
         // As root, another owner, which the new file keeps too.
         if (geteuid() == 0) {
             ASSERT_EQ(chown((scene.folder / "run.trace").c_str(), 1234, 1234), 0);
         }
         scene.launch.arguments = quick({"--trace", "run.trace"});
     },
     0, {}, {"run.trace"},
     [](Scene& scene, const stress::Outcome&) {
         struct stat status {};
         ASSERT_EQ(stat((scene.folder / "run.trace").c_str(), &status), 0);
         EXPECT_EQ(status.st_mode & 07777, 0600u);
         if (geteuid() == 0) {
             EXPECT_EQ(status.st_uid, 1234u);
             EXPECT_EQ(status.st_gid, 1234u);
         }
         EXPECT_EQ(stress::read_file(scene.folder / "run.trace"), reference().trace);
     }},
    clash("clash_same_name", {}, "a", "a"),
    clash("clash_dot_slash", {}, "a", "./a"),
    clash("clash_absolute", {}, "a", "ABS/a"),
    clash("clash_through_a_folder", [](Scene& scene) { fs::create_directory(scene.folder / "sub"); }, "sub/../a", "a",
          {"sub"}),
    clash("clash_existing_file", [](Scene& scene) { write_file(scene.folder / "a", "old"); }, "ABS/a", "./a", {"a"}),
    clash("clash_via_symlink",
          [](Scene& scene) {
              write_file(scene.folder / "a", "old");
              fs::create_symlink("a", scene.folder / "link");
          },
          "link", "a", {"a", "link"}),
    clash("clash_via_dangling_symlink", [](Scene& scene) { fs::create_symlink("a", scene.folder / "link"); }, "a", "link",
          {"link"}),
    clash("clash_new_file_through_a_bind_mount", [](Scene& scene) { bind_mount(scene, "real", "bound"); }, "real/a",
          "bound/a", {"bound", "real"}),
    clash("clash_existing_file_through_a_bind_mount",
          [](Scene& scene) {
              bind_mount(scene, "real", "bound");
              write_file(scene.folder / "real" / "a", "old");
          },
          "real/a", "ABS/bound/a", {"bound", "real"}),
    clash("clash_via_hard_link",
          [](Scene& scene) {
              write_file(scene.folder / "a", "old");
              fs::create_hard_link(scene.folder / "a", scene.folder / "b");
          },
          "a", "b", {"a", "b"}),
    {"clash_with_the_report",
     [](Scene& scene) { scene.launch.arguments = quick({"--trace", ".stdout"}); },
     exit_usage, {"--trace .stdout", "standard output"}, {},
     [](Scene&, const stress::Outcome& result) { EXPECT_TRUE(result.out.empty()); }},
    {"standard_output_closed",
     [](Scene& scene) {
         scene.launch.arguments = quick(all_three);
         scene.launch.out = Launch::Stream::closed;
     },
     exit_output_failed, {"report", "Bad file descriptor"}, {"run.gif", "run.png", "run.trace"},
     [](Scene& scene, const stress::Outcome&) { expect_reference_outputs(scene.folder); }},
    {"standard_error_closed",
     [](Scene& scene) {
         scene.launch.arguments = quick(all_three);
         scene.launch.err = Launch::Stream::closed;
     },
     0, {}, {"run.gif", "run.png", "run.trace"},
     [](Scene& scene, const stress::Outcome& result) {
         expect_reference_outputs(scene.folder);
         EXPECT_EQ(result.out, reference().report);
     }},
    {"standard_output_and_error_closed",
     [](Scene& scene) {
         scene.launch.arguments = quick(all_three);
         scene.launch.out = scene.launch.err = Launch::Stream::closed;
     },
     exit_output_failed, {}, {"run.gif", "run.png", "run.trace"},
     [](Scene& scene, const stress::Outcome&) { expect_reference_outputs(scene.folder); }},
    {"pipe_closed_early",
     [](Scene& scene) {
         scene.launch.arguments = quick(all_three);
         scene.launch.out = Launch::Stream::closed_pipe;
     },
     exit_output_failed, {"report", "Broken pipe"}, {"run.gif", "run.png", "run.trace"},
     [](Scene& scene, const stress::Outcome&) { expect_reference_outputs(scene.folder); }},
    early_signal("signal_at_once", 0us),
    early_signal("signal_after_1ms", 1ms),
    early_signal("signal_after_3ms", 3ms),
    early_signal("signal_after_10ms", 10ms),
    ending_signal("crash_segv", SIGSEGV),
    ending_signal("crash_abrt", SIGABRT),
    ending_signal("crash_bus", SIGBUS),
    ending_signal("crash_fpe", SIGFPE),
    ending_signal("crash_ill", SIGILL),
    ending_signal("usr1", SIGUSR1),
    {"name_of_255_bytes",
     [](Scene& scene) { scene.launch.arguments = quick({"--trace", name_of_255}); },
     0, {}, {name_of_255},
     [](Scene& scene, const stress::Outcome&) {
         EXPECT_EQ(stress::read_file(scene.folder / name_of_255), reference().trace);
     }},
    {"utf8_name_of_255_bytes",
     [](Scene& scene) { scene.launch.arguments = quick({"--record", utf8_name_of_255}); },
     0, {}, {utf8_name_of_255},
     [](Scene& scene, const stress::Outcome&) {
         EXPECT_EQ(stress::read_file(scene.folder / utf8_name_of_255), reference().gif);
     }},
    {"name_of_256_bytes",
     [](Scene& scene) { scene.launch.arguments = quick({"--trace", name_of_255 + "n"}); },
     exit_usage, {"File name too long"}, {}},
    {"control_characters_escaped",
     [](Scene& scene) { scene.launch.arguments = quick({"--trace", "no\x1b[31mfolder\r\n\x7f/run.trace"}); },
     exit_usage, {"no\\x1b[31mfolder\\r\\n\\x7f/run.trace"}, {},
     [](Scene&, const stress::Outcome& result) {
         EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << "a raw escape reached the terminal";
     }},
    {"control_characters_in_a_clash",
     [](Scene& scene) { scene.launch.arguments = quick({"--trace", "\x1b]0;x\a", "--record", "./\x1b]0;x\a"}); },
     exit_usage, {"--trace \\x1b]0;x\\x07 and --record ./\\x1b]0;x\\x07"}, {}},
    {"dash_is_a_file_named_dash",
     [](Scene& scene) { scene.launch.arguments = quick({"--trace", "-"}); },
     0, {}, {"-"},
     [](Scene& scene, const stress::Outcome& result) {
         EXPECT_EQ(stress::read_file(scene.folder / "-"), reference().trace);
         EXPECT_EQ(result.out, reference().report);
     }},
};

class Outputs : public testing::TestWithParam<Case> {};

TEST_P(Outputs, StatusOneLineAndWhatIsLeft)
{
    const Case& c = GetParam();
    ASSERT_FALSE(reference().trace.empty() || reference().gif.empty() || reference().png.empty())
        << "the ordinary run wrote nothing to compare with";
    const tests::ScratchFolder folder(std::string("outputs-") + c.name);
    Scene scene;
    struct Undo {
        Scene& scene;
        ~Undo()
        {
            for (const auto& step : scene.undo) step();
        }
    } undo{scene};
    scene.folder = folder.path();
    scene.launch.directory = folder.path();
    c.prepare(scene);
    if (!scene.skip.empty()) GTEST_SKIP() << scene.skip;
    if (testing::Test::HasFatalFailure()) return;

    const stress::Outcome result = stress::run(scene.launch);
    if (scene.reader) scene.reader->finish();
    const std::string& err = result.err;
    const bool died_at_start = c.may_die_at_start && result.signal != 0;

    if (c.sanitizer_reports) {
        EXPECT_NE(err.find("Sanitizer"), std::string::npos) << err;
    } else {
        EXPECT_EQ(stress::shell_status(result), c.status) << err;
        if (c.err.empty() || died_at_start) {
            EXPECT_EQ(err, "");
        } else if (scene.launch.err == Launch::Stream::captured) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_TRUE(err.starts_with("hgcdemo: ")) << err;
            for (const std::string& named : c.err)
                EXPECT_NE(err.find(named), std::string::npos) << "no " << named << " in " << err;
        }
    }
    EXPECT_EQ(temporaries_in(folder.path()), std::vector<std::string>{}) << "a temporary file was left";
    std::vector<std::string> expected = c.left;
    std::sort(expected.begin(), expected.end());
    if (c.may_die_at_start) {
        for (const std::string& name : names_in(folder.path()))
            EXPECT_NE(std::find(expected.begin(), expected.end(), name), expected.end()) << name << " was left";
    } else {
        EXPECT_EQ(names_in(folder.path()), expected);
    }
    if (c.check) c.check(scene, result);
}

INSTANTIATE_TEST_SUITE_P(Stress, Outputs, testing::ValuesIn(cases), [](const auto& test) { return std::string(test.param.name); });

}  // namespace
