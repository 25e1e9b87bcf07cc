// Bad input never starts a run: every option given a wrong value or none,
// and options that contradict each other, give one line on standard error
// naming the problem and exit status 2. An output that cannot be created (a
// missing folder, a read-only file system) is refused the same way before
// the run; one whose writing fails (a full file system) gives one line and
// status 3 after it. Neither leaves a file under the output's name, nor a
// temporary one. A signal ends a run with 128 + its number and leaves only
// finished files. Good runs, --help and --version leave with 0.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/scratch/scratch_folder.hpp"
#include "tests/stress/process.hpp"

namespace {

constexpr int exit_usage = 2;
constexpr int exit_output_failed = 3;

// A run short enough to finish at once, whatever is added to it.
const std::vector<std::string> quick_run = {"--fast", "--display", "none", "--cycles", "0"};

std::vector<std::string> with_quick_run(std::vector<std::string> options)
{
    options.insert(options.begin(), quick_run.begin(), quick_run.end());
    return options;
}

void expect_one_line_naming(const stress::Outcome& result, const std::string& named)
{
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.err.starts_with("hgcdemo: ")) << result.err;
    EXPECT_NE(result.err.find(named), std::string::npos) << "no mention of " << named << " in: " << result.err;
    EXPECT_TRUE(result.out.empty()) << "a refused run wrote to standard output: " << result.out;
}

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* named;  // what the message must mention
};

// What ctest lists beside the case's name: the command line itself.
void PrintTo(const UsageCase& c, std::ostream* out) { *out << stress::as_typed(c.arguments); }

class BadUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(BadUsage, OneLineAndStatusTwo)
{
    const UsageCase& c = GetParam();
    const tests::ScratchFolder folder(std::string("usage-") + c.name);
    const stress::Outcome result = stress::run(c.arguments, folder.path());
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, exit_usage) << result.err;
    expect_one_line_naming(result, c.named);
    // Nothing is left behind in the folder but what the harness captured.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_TRUE(entry.path().filename().string().starts_with(".")) << entry.path() << " was written";
}

const UsageCase usage_cases[] = {
    {"speed_unknown", with_quick_run({"--speed", "vax"}), "--speed"},
    {"speed_missing", with_quick_run({"--speed"}), "--speed"},
    {"speed_empty", with_quick_run({"--speed="}), "--speed"},
    {"speed_twice", with_quick_run({"--speed", "pc", "--speed", "at"}), "--speed"},
    {"display_unknown", {"--fast", "--cycles", "0", "--display", "tv"}, "--display"},
    {"display_missing", {"--fast", "--cycles", "0", "--display"}, "--display"},
    {"cycles_negative", {"--fast", "--display", "none", "--cycles", "-1"}, "--cycles"},
    {"cycles_not_a_number", {"--fast", "--display", "none", "--cycles", "many"}, "--cycles"},
    {"cycles_fraction", {"--fast", "--display", "none", "--cycles", "1.5"}, "--cycles"},
    {"cycles_missing", {"--fast", "--display", "none", "--cycles"}, "--cycles"},
    {"trace_missing", with_quick_run({"--trace"}), "--trace"},
    {"fast_with_host_speed", with_quick_run({"--speed", "host"}), "--fast"},
    {"unknown_option", with_quick_run({"--colour"}), "--colour"},
    {"record_missing", with_quick_run({"--record"}), "--record"},
    {"screenshot_missing", with_quick_run({"--screenshot"}), "--screenshot"},
    {"screenshot_at_without_screenshot", with_quick_run({"--screenshot-at", "4"}), "--screenshot"},
    {"screenshot_at_negative", with_quick_run({"--screenshot", "s.png", "--screenshot-at", "-1"}), "--screenshot-at"},
    {"screenshot_at_not_a_number", with_quick_run({"--screenshot", "s.png", "--screenshot-at", "soon"}), "--screenshot-at"},
    {"screenshot_at_not_finite", with_quick_run({"--screenshot", "s.png", "--screenshot-at", "inf"}), "--screenshot-at"},
    {"phosphor_unknown", with_quick_run({"--phosphor", "purple"}), "--phosphor"},
    {"phosphor_bad_hex", with_quick_run({"--phosphor", "12345G"}), "--phosphor"},
    {"phosphor_missing", with_quick_run({"--phosphor"}), "--phosphor"},
    {"square_pixels_with_value", with_quick_run({"--square-pixels=maybe"}), "--square-pixels"},
    {"integer_scale_with_value", with_quick_run({"--integer-scale=maybe"}), "--integer-scale"},
    {"stray_argument", with_quick_run({"picture.png"}), "picture.png"},
    {"record_shape_unknown", with_quick_run({"--record", "r.gif", "--record-shape", "square"}), "--record-shape"},
    {"record_shape_without_record", with_quick_run({"--record-shape", "monitor"}), "--record"},
};

INSTANTIATE_TEST_SUITE_P(Stress, BadUsage, testing::ValuesIn(usage_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// A small file system mounted for one test, or nothing where mounting is
// not permitted (a container without the right, a user without root).
class SmallMount {
public:
    SmallMount(const std::filesystem::path& where, const char* options, unsigned long flags) : where_(where)
    {
        std::filesystem::create_directories(where_);
        mounted_ = mount("tmpfs", where_.c_str(), "tmpfs", flags, options) == 0;
    }
    ~SmallMount()
    {
        if (mounted_) umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
};

enum class Place { missing_folder, read_only, full };

struct OutputCase {
    const char* name;
    Place where;
    std::vector<std::string> options;  // the output path is added after them
    const char* file;                  // the output's name in the place
    int status;
};

void PrintTo(const OutputCase& c, std::ostream* out)
{
    const char* where = c.where == Place::missing_folder ? "in a missing folder"
                        : c.where == Place::read_only    ? "on a read-only file system"
                                                         : "on a full file system";
    *out << stress::as_typed(c.options) << " " << c.file << " " << where << ", status " << c.status;
}

// Fills a file system until it takes no more.
void fill_up(const std::filesystem::path& folder)
{
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
}

class OutputFails : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputFails, OneLineAStatusAndNoFile)
{
    const OutputCase& c = GetParam();
    const tests::ScratchFolder folder(std::string("output-") + c.name);
    std::filesystem::path place_folder;
    std::unique_ptr<SmallMount> mounted;
    switch (c.where) {
    case Place::missing_folder: place_folder = folder.file("no such folder"); break;
    case Place::read_only:
        place_folder = folder.file("read-only");
        mounted = std::make_unique<SmallMount>(place_folder, "size=64k", MS_RDONLY);
        break;
    case Place::full:
        place_folder = folder.file("full");
        mounted = std::make_unique<SmallMount>(place_folder, "size=64k", 0);
        break;
    }
    if (mounted && !mounted->mounted()) GTEST_SKIP() << "mounting a small file system is not permitted here";
    if (c.where == Place::full) fill_up(place_folder);
    const auto target = place_folder / c.file;

    std::vector<std::string> arguments = c.options;
    arguments.push_back(target.string());
    const stress::Outcome result = stress::run(arguments, folder.path());
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, c.status) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(target.string()), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(target)) << "a partial " << target << " was left";
    if (std::filesystem::exists(place_folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(place_folder))
            EXPECT_EQ(entry.path().filename(), "filler") << entry.path() << " was left";
    }
}

const std::vector<std::string> one_cycle = {"--fast", "--display", "none", "--cycles", "1"};

std::vector<std::string> with_one_cycle(std::vector<std::string> options)
{
    options.insert(options.begin(), one_cycle.begin(), one_cycle.end());
    return options;
}

const OutputCase output_cases[] = {
    {"trace_in_missing_folder", Place::missing_folder, with_quick_run({"--trace"}), "run.trace", exit_usage},
    {"record_in_missing_folder", Place::missing_folder, with_quick_run({"--record"}), "run.gif", exit_usage},
    {"screenshot_in_missing_folder", Place::missing_folder, with_quick_run({"--screenshot"}), "run.png", exit_usage},
    {"trace_on_read_only", Place::read_only, with_quick_run({"--trace"}), "run.trace", exit_usage},
    {"record_on_read_only", Place::read_only, with_quick_run({"--record"}), "run.gif", exit_usage},
    {"screenshot_on_read_only", Place::read_only, with_quick_run({"--screenshot"}), "run.png", exit_usage},
    {"trace_on_full_disk", Place::full, with_one_cycle({"--trace"}), "run.trace", exit_output_failed},
    {"record_on_full_disk", Place::full, with_one_cycle({"--record"}), "run.gif", exit_output_failed},
    {"screenshot_on_full_disk", Place::full, with_one_cycle({"--screenshot"}), "run.png", exit_output_failed},
};

INSTANTIATE_TEST_SUITE_P(Stress, OutputFails, testing::ValuesIn(output_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// The report is an output like the others: when standard output takes no
// more, the run says so in one line and leaves with status 3.
TEST(ReportFails, OnAFullStandardOutputOneLineAndStatusThree)
{
    const tests::ScratchFolder folder("report-full");
    std::string command = "'";
    command.append(stress::program()).append("' --display none --fast > /dev/full 2> '");
    command.append(folder.file("err").string()).append("'");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), exit_output_failed);
    const std::string err = stress::read_file(folder.file("err"));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("report"), std::string::npos) << err;
}

// A real-time run told to last 100 cycles, ended by a signal once its
// recording has begun.
class Interrupted : public testing::TestWithParam<int> {};

TEST_P(Interrupted, StatusIsSignalPlus128AndFilesAreWhole)
{
    const int signal = GetParam();
    const tests::ScratchFolder folder("signal-" + std::to_string(signal));
    const stress::Outcome result =
        stress::run({"--display", "none", "--cycles", "100", "--record", "run.gif", "--screenshot", "run.png"},
                    folder.path(), signal, ".partial-");
    EXPECT_EQ(result.signal, 0) << "the signal killed the program instead of ending the run";
    EXPECT_EQ(result.exit_status, 128 + signal) << result.err;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos) << entry.path() << " was left";
    const std::string gif = stress::read_file(folder.file("run.gif"));
    ASSERT_FALSE(gif.empty()) << "no recording";
    EXPECT_TRUE(gif.starts_with("GIF89a"));
    EXPECT_EQ(gif.back(), ';') << "the recording has no trailer";
}

INSTANTIATE_TEST_SUITE_P(Stress, Interrupted, testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

struct SuccessCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* out;  // what standard output must hold
};

void PrintTo(const SuccessCase& c, std::ostream* out) { *out << stress::as_typed(c.arguments); }

class Succeeds : public testing::TestWithParam<SuccessCase> {};

TEST_P(Succeeds, StatusZeroAndNothingOnStandardError)
{
    const SuccessCase& c = GetParam();
    const stress::Outcome result = stress::run(c.arguments, tests::ScratchFolder(std::string("ok-") + c.name).path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
}

const SuccessCase success_cases[] = {
    {"help", {"--help"}, "--speed"},
    {"short_help", {"-h"}, "--trace"},
    {"version", {"--version"}, "hgcdemo " HGCDEMO_VERSION},
    {"headless_run", quick_run, "Graphics demonstration complete."},
};

INSTANTIATE_TEST_SUITE_P(Stress, Succeeds, testing::ValuesIn(success_cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
