// Bad input never starts a run: every option given a wrong value, an empty
// one or none, given twice, a flag given a value, an unknown option or a stray
// argument, and options that contradict each other, give one line on standard
// error naming the problem in the program's own words, with any control
// character the user typed escaped, and exit status 2. An output that cannot be created (a
// missing folder, a read-only file system) is refused the same way before
// the run; one whose writing fails (a full file system) gives one line and
// status 3 after it. Neither leaves a file under the output's name, nor a
// temporary one. A signal ends a run with 128 + its number and leaves only
// finished files. Good runs, --help and --version leave with 0; options only
// the window uses, given for another display, and a display that was not
// what the user might think are said in one line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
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

// A byte a terminal would act on: C0 but the line's end, DEL, C1 written in
// UTF-8 (C2 80 to C2 9F), or a byte from 80 to BF straight after ASCII, which
// is no UTF-8 and which 8-bit terminals take as C1.
bool has_raw_control(const std::string& line)
{
    for (std::size_t at = 0; at < line.size(); ++at) {
        const auto byte = static_cast<unsigned char>(line[at]);
        const auto before = at > 0 ? static_cast<unsigned char>(line[at - 1]) : 0;
        if ((byte < 0x20 && !(byte == '\n' && at + 1 == line.size())) || byte == 0x7F) return true;
        if (byte >= 0x80 && byte <= 0xBF && (before < 0x80 || (before == 0xC2 && byte <= 0x9F))) return true;
    }
    return false;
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
    const char* named;       // the option the message must mention
    const char* says = "";   // and what it must say of it
};

// What ctest lists beside the case's name: the command line itself, every
// byte outside printable ASCII written \xNN, so that the listing stays on
// one line and moves no cursor either.
void PrintTo(const UsageCase& c, std::ostream* out)
{
    for (const char typed : stress::as_typed(c.arguments)) {
        const auto byte = static_cast<unsigned char>(typed);
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        *out << (byte >= 0x20 && byte < 0x7F ? std::string(1, typed) : std::string(escaped));
    }
}

class BadUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(BadUsage, OneLineAndStatusTwo)
{
    const UsageCase& c = GetParam();
    const tests::ScratchFolder folder(std::string("usage-") + c.name);
    const stress::Outcome result = stress::run(c.arguments, folder.path());
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, exit_usage) << result.err;
    expect_one_line_naming(result, c.named);
    EXPECT_NE(result.err.find(c.says), std::string::npos) << "no \"" << c.says << "\" in: " << result.err;
    EXPECT_FALSE(has_raw_control(result.err)) << "a raw control character in: " << testing::PrintToString(result.err);
    // The program's own words, not its option library's.
    for (const char* foreign : {"Check", "FAILED", "At Most", "->", "required", "expected", "convert"})
        EXPECT_EQ(result.err.find(foreign), std::string::npos) << "\"" << foreign << "\" in: " << result.err;
    // Nothing is left behind in the folder but what the harness captured.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_TRUE(entry.path().filename().string().starts_with(".")) << entry.path() << " was written";
}

const UsageCase usage_cases[] = {
    {"speed_unknown", with_quick_run({"--speed", "vax"}), "--speed", "'vax' is not one of pc, at, host"},
    {"speed_missing", with_quick_run({"--speed"}), "--speed", "--speed needs one of pc, at, host"},
    {"speed_empty", with_quick_run({"--speed="}), "--speed", "--speed needs one of pc, at, host"},
    {"speed_twice", with_quick_run({"--speed", "pc", "--speed", "at"}), "--speed", "--speed given twice"},
    {"display_unknown", {"--fast", "--cycles", "0", "--display", "tv"}, "--display",
     "'tv' is not one of window, terminal, none"},
    {"display_missing", {"--fast", "--cycles", "0", "--display"}, "--display", "--display needs one of"},
    {"cycles_negative", {"--fast", "--display", "none", "--cycles", "-1"}, "--cycles", "'-1' is not a whole number"},
    {"cycles_not_a_number", {"--fast", "--display", "none", "--cycles", "many"}, "--cycles", "'many' is not a whole number"},
    {"cycles_fraction", {"--fast", "--display", "none", "--cycles", "1.5"}, "--cycles", "'1.5' is not a whole number"},
    {"cycles_missing", {"--fast", "--display", "none", "--cycles"}, "--cycles", "--cycles needs a whole number"},
    {"trace_missing", with_quick_run({"--trace"}), "--trace", "--trace needs a file name"},
    {"fast_with_host_speed", with_quick_run({"--speed", "host"}), "--fast", "--speed host"},
    {"unknown_option", with_quick_run({"--colour"}), "--colour", "unknown option --colour (hgcdemo --help lists them)"},
    {"record_missing", with_quick_run({"--record"}), "--record", "--record needs a file name"},
    {"screenshot_missing", with_quick_run({"--screenshot"}), "--screenshot", "--screenshot needs a file name"},
    {"screenshot_at_without_screenshot", with_quick_run({"--screenshot-at", "4"}), "--screenshot",
     "--screenshot-at needs --screenshot"},
    {"screenshot_at_negative", with_quick_run({"--screenshot", "s.png", "--screenshot-at", "-1"}),
     "--screenshot-at", "'-1' is not a number of seconds"},
    {"screenshot_at_not_a_number", with_quick_run({"--screenshot", "s.png", "--screenshot-at", "soon"}),
     "--screenshot-at", "'soon' is not a number of seconds"},
    {"screenshot_at_not_finite", with_quick_run({"--screenshot", "s.png", "--screenshot-at", "inf"}),
     "--screenshot-at", "'inf' is not a number of seconds from 0 to 1000000000: it is not a finite number"},
    {"screenshot_at_minus_infinity", with_quick_run({"--screenshot", "s.png", "--screenshot-at", "-inf"}),
     "--screenshot-at", "'-inf' is not a number of seconds from 0 to 1000000000: it is not a finite number"},
    {"screenshot_at_before_power_on", with_quick_run({"--screenshot", "s.png", "--screenshot-at", "-0.5"}),
     "--screenshot-at", "'-0.5' is not a number of seconds from 0 to 1000000000: it is before power-on"},
    {"screenshot_at_too_late", with_quick_run({"--screenshot", "s.png", "--screenshot-at", "1e400"}),
     "--screenshot-at", "'1e400' is not a number of seconds from 0 to 1000000000: it is later than that"},
    {"phosphor_unknown", with_quick_run({"--phosphor", "purple"}), "--phosphor", "'purple' is not green, amber, white"},
    {"phosphor_bad_hex", with_quick_run({"--phosphor", "12345G"}), "--phosphor", "'12345G' is not"},
    {"phosphor_missing", with_quick_run({"--phosphor"}), "--phosphor", "--phosphor needs a colour"},
    {"square_pixels_with_value", with_quick_run({"--square-pixels=maybe"}), "--square-pixels",
     "--square-pixels takes no value"},
    {"integer_scale_with_value", with_quick_run({"--integer-scale=maybe"}), "--integer-scale",
     "--integer-scale takes no value"},
    {"stray_argument", with_quick_run({"picture.png"}), "picture.png", "'picture.png' is not an option"},
    // Each kind of bad argument, in the program's words.
    {"speed_number", with_quick_run({"--speed", "1"}), "--speed", "'1' is not one of"},
    {"display_number", {"--fast", "--cycles", "0", "--display", "2"}, "--display", "'2' is not one of"},
    {"unknown_option_with_value", with_quick_run({"--colour=red"}), "--colour", "unknown option --colour ("},
    {"unknown_short_option", with_quick_run({"-x"}), "-x", "unknown option -x"},
    {"short_options_together", with_quick_run({"-hx"}), "-hx", "unknown option -hx"},
    {"stray_argument_after_end_of_options", with_quick_run({"--", "picture.png"}), "'picture.png'", "is not an option"},
    {"missing_value_before_option", with_quick_run({"--trace", "--square-pixels"}), "--trace", "--trace needs a file name"},
    {"trace_empty", with_quick_run({"--trace", ""}), "--trace", "--trace needs a file name"},
    {"trace_empty_after_equals", with_quick_run({"--trace="}), "--trace", "--trace needs a file name"},
    {"record_empty", with_quick_run({"--record", ""}), "--record", "--record needs a file name"},
    {"screenshot_empty", with_quick_run({"--screenshot="}), "--screenshot", "--screenshot needs a file name"},
    {"display_empty", {"--fast", "--cycles", "0", "--display="}, "--display", "--display needs one of"},
    {"cycles_empty", {"--fast", "--display", "none", "--cycles", ""}, "--cycles", "--cycles needs a whole number"},
    {"screenshot_at_empty", with_quick_run({"--screenshot", "s.png", "--screenshot-at="}), "--screenshot-at",
     "--screenshot-at needs a number of seconds"},
    {"phosphor_empty", with_quick_run({"--phosphor", ""}), "--phosphor", "--phosphor needs a colour"},
    {"fast_with_value", {"--display", "none", "--cycles", "0", "--fast=no"}, "--fast", "--fast takes no value"},
    {"help_with_value", {"--help=1"}, "--help", "--help takes no value"},
    {"version_with_value", {"--version=1"}, "--version", "--version takes no value"},
    // Every option at most once, the same value or not.
    {"display_twice", {"--fast", "--cycles", "0", "--display", "none", "--display", "none"}, "--display", "given twice"},
    {"cycles_twice", {"--fast", "--display", "none", "--cycles", "1", "--cycles", "2"}, "--cycles", "given twice"},
    {"fast_twice", with_quick_run({"--fast"}), "--fast", "--fast given twice"},
    {"trace_twice", with_quick_run({"--trace", "a.trace", "--trace=b.trace"}), "--trace", "--trace given twice"},
    {"record_twice", with_quick_run({"--record", "a.gif", "--record", "b.gif"}), "--record", "given twice"},
    {"screenshot_twice", with_quick_run({"--screenshot", "a.png", "--screenshot", "b.png"}), "--screenshot", "twice"},
    {"screenshot_at_twice", with_quick_run({"--screenshot", "s.png", "--screenshot-at", "1", "--screenshot-at", "2"}),
     "--screenshot-at", "given twice"},
    {"phosphor_twice", with_quick_run({"--phosphor", "amber", "--phosphor", "white"}), "--phosphor", "given twice"},
    {"square_pixels_twice", with_quick_run({"--square-pixels", "--square-pixels"}), "--square-pixels", "given twice"},
    {"integer_scale_twice", with_quick_run({"--integer-scale", "--integer-scale"}), "--integer-scale", "given twice"},
    {"help_twice", {"-h", "--help"}, "--help", "--help given twice"},
    {"version_twice", {"--version", "--version"}, "--version", "--version given twice"},
    // What the user typed comes back escaped, so no error line can move the
    // cursor or set the terminal's title; UTF-8 text comes back as it was.
    {"title_sequence_escaped", with_quick_run({"--speed", "\x1b]0;owned\x07"}), "--speed", "'\\x1b]0;owned\\x07'"},
    {"newline_escaped", {"--fast", "--display", "none", "--cycles", "1\n2"}, "--cycles", "'1\\n2'"},
    {"carriage_return_escaped", with_quick_run({"--phosphor", "amber\rwhite"}), "--phosphor", "'amber\\rwhite'"},
    {"delete_escaped", with_quick_run({"--phosphor", "amber\x7f"}), "--phosphor", "'amber\\x7f'"},
    {"c1_control_escaped", {"--fast", "--cycles", "0", "--display", "\xc2\x9b" "2J"}, "--display", "'\\xc2\\x9b2J'"},
    {"byte_not_utf8_escaped", {"--fast", "--cycles", "0", "--display", "\x9b" "2J"}, "--display", "'\\x9b2J'"},
    {"escape_in_unknown_option", with_quick_run({"--\x1b[2J"}), "--\\x1b[2J", "unknown option"},
    {"escape_in_stray_argument", with_quick_run({"\x1b[2J"}), "'\\x1b[2J'", "is not an option"},
    {"utf8_kept", with_quick_run({"--phosphor", "vert-\xc3\xa9"}), "--phosphor", "'vert-\xc3\xa9'"},
    {"record_shape_unknown", with_quick_run({"--record", "r.gif", "--record-shape", "square"}), "--record-shape",
     "'square' is not one of card, monitor"},
    {"record_shape_without_record", with_quick_run({"--record-shape", "monitor"}), "--record",
     "--record-shape needs --record"},
    {"afterglow_zero", with_quick_run({"--afterglow=0"}), "--afterglow",
     "'0' is not a whole number of milliseconds from 1 to 10000"},
    {"afterglow_negative", with_quick_run({"--afterglow", "-40"}), "--afterglow", "'-40' is not a whole number of milliseconds"},
    {"afterglow_fraction", with_quick_run({"--afterglow=2.5"}), "--afterglow", "'2.5' is not a whole number of milliseconds"},
    {"afterglow_with_unit", with_quick_run({"--afterglow=40ms"}), "--afterglow", "'40ms' is not a whole number of milliseconds"},
    {"afterglow_too_long", with_quick_run({"--afterglow=10001"}), "--afterglow", "'10001' is not a whole number of milliseconds"},
    {"afterglow_empty_after_equals", with_quick_run({"--afterglow="}), "--afterglow",
     "--afterglow needs a whole number of milliseconds"},
    {"afterglow_twice", with_quick_run({"--afterglow", "--afterglow=30"}), "--afterglow", "--afterglow given twice"},
    {"record_shape_twice", with_quick_run({"--record", "r.gif", "--record-shape", "card", "--record-shape", "card"}),
     "--record-shape", "given twice"},
    {"start_at_not_a_number", with_quick_run({"--start-at", "soon"}), "--start-at", "'soon' is not a number of seconds"},
    {"start_at_with_no_display", with_quick_run({"--start-at", "5"}), "--start-at", "needs a window or a terminal"},
    {"start_at_at_host_speed", {"--speed", "host", "--display", "none", "--cycles", "0", "--start-at", "1"}, "--start-at",
     "--start-at needs --speed pc or at: at host speed a run is not repeatable"},
    {"keys_not_frame_and_what", with_quick_run({"--keys", "5"}), "--keys", "'5' is not FRAME:WHAT"},
    {"keys_out_of_order", with_quick_run({"--keys", "9:39,3:b9"}), "--keys", "'3:b9' is not FRAME:WHAT"},
    {"keys_unknown_what", with_quick_run({"--keys", "9:xyz"}), "--keys", "'xyz' is not a scan code"},
    {"keys_twice", with_quick_run({"--keys", "9:39", "--keys", "9:b9"}), "--keys", "--keys given twice"},
    {"crystal_unknown", with_quick_run({"--crystal", "16"}), "--crystal", "'16' is not one of 16.000, 16.257"},
    {"crystal_missing", with_quick_run({"--crystal"}), "--crystal", "--crystal needs one of 16.000, 16.257"},
    {"view_unknown", with_quick_run({"--screenshot", "s.png", "--view", "memory"}), "--view",
     "'memory' is not one of card, banks, both"},
    {"view_without_an_output", with_quick_run({"--view", "banks"}), "--view", "--view needs --record or --screenshot"},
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
    {"help_lists_afterglow", {"--help"}, "--afterglow [=MS]"},
    // Before the first frame has ended: the first frame; a moment too small to tell from 0 is 0.
    {"screenshot_at_zero", with_quick_run({"--screenshot", "s.png", "--screenshot-at", "0"}), "Graphics demonstration"},
    {"screenshot_at_underflow", with_quick_run({"--screenshot", "s.png", "--screenshot-at", "1e-400"}),
     "Graphics demonstration"},
};

INSTANTIATE_TEST_SUITE_P(Stress, Succeeds, testing::ValuesIn(success_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// The options only the window uses are taken by a run with another display,
// every form of their values, and said in one line to do nothing there.
struct WindowOptionCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* says;  // the one line on standard error
};

void PrintTo(const WindowOptionCase& c, std::ostream* out) { *out << stress::as_typed(c.arguments); }

class WindowOptionsElsewhere : public testing::TestWithParam<WindowOptionCase> {};

TEST_P(WindowOptionsElsewhere, RunAndSayTheyDoNothing)
{
    const WindowOptionCase& c = GetParam();
    const stress::Outcome result = stress::run(c.arguments, tests::ScratchFolder(std::string("elsewhere-") + c.name).path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, std::string("hgcdemo: ") + c.says + "\n");
    EXPECT_NE(result.out.find("Graphics demonstration complete."), std::string::npos) << result.out;
}

const WindowOptionCase window_option_cases[] = {
    {"afterglow_default", with_quick_run({"--afterglow"}), "--afterglow does nothing with no display: only the window uses it"},
    {"afterglow_after_equals", with_quick_run({"--afterglow=250"}),
     "--afterglow does nothing with no display: only the window uses it"},
    {"afterglow_after_space", with_quick_run({"--afterglow", "1"}),
     "--afterglow does nothing with no display: only the window uses it"},
    {"square_pixels", with_quick_run({"--square-pixels"}),
     "--square-pixels does nothing with no display: only the window uses it"},
    {"all_three", with_quick_run({"--integer-scale", "--afterglow", "--square-pixels"}),
     "--afterglow, --square-pixels and --integer-scale do nothing with no display: only the window uses them"},
};

INSTANTIATE_TEST_SUITE_P(Stress, WindowOptionsElsewhere, testing::ValuesIn(window_option_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// A run where someone may be watching: standard input and output on one
// pseudo-terminal or on /dev/null, standard error on another or in a pipe,
// and the environment changed ("NAME=value" sets, "NAME" unsets).
struct Watched {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    bool input_terminal = false, output_terminal = false, error_terminal = false;
};

// A pseudo-terminal's two ends; -1 when it could not be made.
struct Terminal {
    int controller = -1, device = -1;
    Terminal()
    {
        controller = posix_openpt(O_RDWR | O_NOCTTY);
        if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) return;
        device = open(ptsname(controller), O_RDWR | O_NOCTTY);
    }
    ~Terminal()
    {
        for (const int descriptor : {controller, device})
            if (descriptor >= 0) close(descriptor);
    }
};

// Standard error as written, a terminal's line ends made plain again; the
// shell's status; what went to the first terminal is read and let go.
stress::Outcome run_watched(const Watched& watched)
{
    Terminal streams, errors;
    int error_pipe[2] = {-1, -1};
    stress::Outcome outcome;
    if (streams.device < 0 || errors.device < 0 || pipe(error_pipe) != 0) return outcome;
    const int null_device = open("/dev/null", O_RDWR);
    const pid_t child = fork();
    if (child == 0) {
        dup2(watched.input_terminal ? streams.device : null_device, STDIN_FILENO);
        dup2(watched.output_terminal ? streams.device : null_device, STDOUT_FILENO);
        dup2(watched.error_terminal ? errors.device : error_pipe[1], STDERR_FILENO);
        for (const std::string& change : watched.environment) {
            const std::size_t equals = change.find('=');
            if (equals == std::string::npos) unsetenv(change.c_str());
            else setenv(change.substr(0, equals).c_str(), change.substr(equals + 1).c_str(), 1);
        }
        std::vector<std::string> arguments = watched.arguments;
        arguments.insert(arguments.begin(), stress::program());
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(null_device);
    close(error_pipe[1]);
    close(streams.device), streams.device = -1;
    close(errors.device), errors.device = -1;
    // Until every end the program holds is closed: a terminal's reads fail then, a pipe's give nothing.
    std::vector<pollfd> open_ends = {{streams.controller, POLLIN, 0}, {errors.controller, POLLIN, 0}, {error_pipe[0], POLLIN, 0}};
    while (!open_ends.empty() && poll(open_ends.data(), open_ends.size(), 30'000) > 0) {
        for (auto end = open_ends.begin(); end != open_ends.end();) {
            char buffer[4096];
            const ssize_t got = end->revents != 0 ? read(end->fd, buffer, sizeof buffer) : 0;
            if (end->revents != 0 && got <= 0) {
                end = open_ends.erase(end);
                continue;
            }
            if (got > 0 && end->fd != streams.controller) outcome.err.append(buffer, static_cast<std::size_t>(got));
            ++end;
        }
    }
    close(error_pipe[0]);
    if (!open_ends.empty()) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    std::erase(outcome.err, '\r');
    return outcome;
}

// An X display number that no server has.
std::string dead_desktop()
{
    for (int number = 33;; ++number) {
        const std::string digits = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + digits) && !std::filesystem::exists("/tmp/.X" + digits + "-lock"))
            return ":" + digits;
    }
}

// What the run chose, said once when it is not what the user might think: a
// run left with no display, with someone at standard error, says so and when
// its key comes; a display that cannot start is named, and so is which of
// standard input and output is not a terminal.
struct ChoiceCase {
    const char* name;
    Watched watched;
    std::string says;  // the whole of standard error; "" for nothing
};

void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << stress::as_typed(c.watched.arguments); }

class SaysWhatWasChosen : public testing::TestWithParam<ChoiceCase> {};

TEST_P(SaysWhatWasChosen, InOneLineOrNone)
{
    const ChoiceCase& c = GetParam();
    const stress::Outcome result = run_watched(c.watched);
    if (result.err.find("this build has no window") != std::string::npos) GTEST_SKIP() << "built without the window";
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, c.says);
}

const std::vector<std::string> no_desktop = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
const std::string desktop = dead_desktop();
const std::vector<std::string> dead_x = {"DISPLAY=" + desktop, "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"};
const std::string cannot_open = "hgcdemo: cannot use the window display: the desktop " + desktop +
                                " (DISPLAY) cannot be opened; using no display instead";
const std::string headless =
    "hgcdemo: running with no display: no desktop (DISPLAY and WAYLAND_DISPLAY are unset) and neither standard "
    "input nor standard output is a terminal; ";

const ChoiceCase choice_cases[] = {
    {"no_display_watched", {{"--fast"}, no_desktop, false, false, true}, headless + "a key is pressed for it after 1 cycle\n"},
    {"no_display_watched_three_cycles", {{"--fast", "--cycles", "3"}, no_desktop, false, false, true},
     headless + "a key is pressed for it after 3 cycles\n"},
    {"no_display_unwatched", {{"--fast"}, no_desktop}, ""},
    {"none_asked_for_watched", {{"--fast", "--display", "none"}, no_desktop, false, false, true}, ""},
    {"dead_desktop", {{"--fast", "--cycles", "0", "--display", "window"}, dead_x}, cannot_open + "\n"},
    {"dead_desktop_chosen", {{"--fast", "--cycles", "0"}, dead_x}, cannot_open + "\n"},
    {"dead_desktop_watched", {{"--fast", "--display", "window"}, dead_x, false, false, true},
     cannot_open + ": a key is pressed for it after 1 cycle\n"},
    {"terminal_output_piped", {{"--fast", "--cycles", "0", "--display", "terminal"}, no_desktop, true, false, false},
     "hgcdemo: cannot use the terminal display: standard output is not a terminal; using no display instead\n"},
    {"terminal_input_redirected", {{"--fast", "--cycles", "0", "--display", "terminal"}, no_desktop, false, true, false},
     "hgcdemo: cannot use the terminal display: standard input is not a terminal; using no display instead\n"},
    {"terminal_neither", {{"--fast", "--cycles", "0", "--display", "terminal"}, no_desktop},
     "hgcdemo: cannot use the terminal display: neither standard input nor standard output is a terminal; using no "
     "display instead\n"},
    {"afterglow_in_the_terminal",
     {{"--fast", "--cycles", "0", "--display", "terminal", "--afterglow"},
      {"DISPLAY", "WAYLAND_DISPLAY", "TERM=xterm-256color", "LC_ALL=C.UTF-8"}, true, true, false},
     "hgcdemo: --afterglow does nothing in the terminal display: only the window uses it\n"},
};

INSTANTIATE_TEST_SUITE_P(Stress, SaysWhatWasChosen, testing::ValuesIn(choice_cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
