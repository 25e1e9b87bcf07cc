// The emulated clock, not the host, decides what a run does: at each
// emulated processor speed, the same options give byte-identical outputs on
// every run, whatever else the host is doing at the time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scratch/scratch_folder.hpp"
#include "tests/stress/process.hpp"

namespace {

struct RepeatCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> outputs;  // files the options write, compared byte for byte
};

void PrintTo(const RepeatCase& c, std::ostream* out) { *out << stress::as_typed(c.options); }

class Repeatable : public testing::TestWithParam<RepeatCase> {};

TEST_P(Repeatable, SameOptionsSameBytes)
{
    const RepeatCase& c = GetParam();
    std::vector<stress::Outcome> outcomes;
    std::vector<std::vector<std::string>> contents;
    for (const char* run : {"first", "second"}) {
        const tests::ScratchFolder folder(std::string(c.name) + "-" + run);
        outcomes.push_back(stress::run(c.options, folder.path()));
        ASSERT_EQ(outcomes.back().exit_status, 0) << outcomes.back().err;
        std::vector<std::string> files;
        for (const std::string& output : c.outputs) {
            files.push_back(stress::read_file(folder.file(output)));
            EXPECT_FALSE(files.back().empty()) << output << " was not written";
        }
        contents.push_back(std::move(files));
    }
    EXPECT_EQ(outcomes[0].out, outcomes[1].out);
    EXPECT_NE(outcomes[0].out.find("Graphics demonstration complete."), std::string::npos) << outcomes[0].out;
    for (std::size_t i = 0; i < c.outputs.size(); ++i)
        EXPECT_TRUE(contents[0][i] == contents[1][i]) << c.outputs[i] << " differs between two runs";
}

const RepeatCase repeat_cases[] = {
    {"pc_trace", {"--speed", "pc", "--fast", "--display", "none", "--cycles", "1", "--trace", "run.trace"}, {"run.trace"}},
    {"at_trace", {"--speed", "at", "--fast", "--display", "none", "--cycles", "1", "--trace", "run.trace"}, {"run.trace"}},
    {"at_no_cycle", {"--speed", "at", "--fast", "--display", "none", "--cycles", "0", "--trace", "run.trace"}, {"run.trace"}},
    {"pc_recordings",
     {"--speed", "pc", "--fast", "--display", "none", "--record", "run.gif", "--screenshot", "run.png"},
     {"run.gif", "run.png"}},
    {"at_recordings_amber",
     {"--speed", "at", "--fast", "--display", "none", "--phosphor", "amber", "--record", "run.gif", "--screenshot",
      "run.png", "--trace", "run.trace"},
     {"run.gif", "run.png", "run.trace"}},
};

INSTANTIATE_TEST_SUITE_P(Stress, Repeatable, testing::ValuesIn(repeat_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// Untraced, the machine makes page 1 accesses and status reads inline; traced,
// every one goes through the machine. Both keep the same clock, so the card
// shows the same frames at the same times and the recordings are the same.
class TracedOrNot : public testing::TestWithParam<const char*> {};

TEST_P(TracedOrNot, ShowsTheSameFrames)
{
    const std::string speed = GetParam();
    std::vector<std::string> recordings;
    for (const bool traced : {false, true}) {
        const tests::ScratchFolder folder("traced-" + speed + (traced ? "-yes" : "-no"));
        std::vector<std::string> options{"--speed", speed, "--fast", "--display", "none", "--cycles", "2",
                                         "--record", "run.gif"};
        if (traced) options.insert(options.end(), {"--trace", "run.trace"});
        const stress::Outcome result = stress::run(options, folder.path());
        ASSERT_EQ(result.exit_status, 0) << result.err;
        recordings.push_back(stress::read_file(folder.file("run.gif")));
        ASSERT_FALSE(recordings.back().empty());
    }
    EXPECT_TRUE(recordings[0] == recordings[1]) << "a trace changed what the card showed at " << speed << " speed";
}

INSTANTIATE_TEST_SUITE_P(Stress, TracedOrNot, testing::Values("pc", "at"),
                         [](const auto& test) { return std::string(test.param); });

}  // namespace
