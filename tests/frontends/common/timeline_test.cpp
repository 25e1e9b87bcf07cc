// The timeline: a seek to a moment shows the frame --screenshot-at picks for
// it; a run resumed after a seek goes on as one never interrupted (the same
// trace and GIF from there on); a key typed, then a seek back before it and
// forward past it, gives the same run; a seek back is refused while
// recording, and at host speed there is no timeline. Random moments in the
// first three cycles, at pc and at at speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "driver/program.hpp"
#include "driver/run.hpp"
#include "frontends/common/run_session.hpp"
#include "frontends/recording/gif_recorder.hpp"
#include "machine/machine.hpp"
#include "tests/scratch/scratch_folder.hpp"

namespace {

using frontends::RunSession;


// A person at a front end, by script: at each frame's end `act` may do
// what a user does; every frame shown is kept.
class ScriptedFrontEnd : public frontends::FrontEnd {
public:
    std::function<void(RunSession&, std::uint64_t frame)> act;
    machine::Picture shown;  // the last frame's
    std::uint64_t shown_end = 0;
    std::uint64_t frames_shown = 0;
    frontends::RunStatus status;
    bool wants_pictures = true;  // false: as a page running fast, between the pictures it draws

    bool wants_picture(std::uint64_t, bool) const override { return wants_pictures; }
    void on_frame(const machine::Frame& frame) override
    {
        // Only the rows it says changed, as a front end draws them.
        if (frame.picture.width != shown.width || frame.picture.height != shown.height) shown = frame.picture;
        for (int y = 0; y < frame.picture.height; ++y) {
            if (!frame.row_changed(y)) continue;
            const auto at = static_cast<std::ptrdiff_t>(y) * frame.picture.stride;
            std::copy_n(frame.picture.bits.begin() + at, frame.picture.stride, shown.bits.begin() + at);
            std::copy_n(frame.picture.intense.begin() + at, frame.picture.stride, shown.intense.begin() + at);
        }
        shown_end = frame.end_dots;
        ++frames_shown;
    }
    void take_input(RunSession& session) override
    {
        if (act) act(session, session.timeline().frame);
    }
    void wait_for_input() override {}
    void show_status(const frontends::RunStatus& told) override { status = told; }
};

// The picture --screenshot-at takes: the last frame to end by `seconds`.
struct FrameAt : machine::FrameObserver {
    explicit FrameAt(double seconds) : at(machine::crystal_16_000.dots(seconds)) {}
    void on_frame(const machine::Frame& frame) override
    {
        if (frame.end_dots <= at) picture = frame.picture;
    }
    std::uint64_t at;
    machine::Picture picture;
};

// How long three cycles run, in frames, at `speed`.
std::uint64_t frames_of_three_cycles(machine::Speed speed)
{
    machine::Machine pc(speed, machine::Pacing::fast, load_program);
    pc.set_console([](std::string_view) {});
    RunSession session(pc, nullptr, 3);
    session.run(run_demonstration);
    return pc.frames_finished();
}

machine::Picture frame_at(machine::Speed speed, double seconds)
{
    machine::Machine pc(speed, machine::Pacing::fast, load_program);
    pc.set_console([](std::string_view) {});
    FrameAt wanted(seconds);
    RunSession session(pc, nullptr, 3);
    session.add_recorder(wanted);
    session.run(run_demonstration);
    return wanted.picture;
}

std::vector<double> random_moments(unsigned seed, double last)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> moment(0.05, last);
    std::vector<double> moments(20);
    for (double& m : moments) m = moment(random);
    return moments;
}

// A run watched by `front_end`, ended by the scripted key after three cycles.
frontends::RunEnded run_watched(machine::Machine& pc, ScriptedFrontEnd& front_end, std::vector<machine::FrameObserver*> recorders = {})
{
    RunSession session(pc, &front_end, 3);
    for (machine::FrameObserver* recorder : recorders) session.add_recorder(*recorder);
    return session.run(run_demonstration);
}

class Timeline : public testing::TestWithParam<machine::Speed> {};

TEST_P(Timeline, ASeekShowsTheFrameOfThatMoment)
{
    const std::uint64_t frames = frames_of_three_cycles(GetParam());
    for (const double seconds : random_moments(GetParam() == machine::Speed::pc ? 1 : 2, frames / 50.05 - 0.1)) {
        const machine::Picture expected = frame_at(GetParam(), seconds);
        machine::Machine pc(GetParam(), machine::Pacing::fast, load_program);
        pc.set_console([](std::string_view) {});
        ScriptedFrontEnd front_end;
        // From a frame before the moment or after it: forward and back.
        const std::uint64_t from = static_cast<std::uint64_t>(seconds * 50) % 2 == 0 ? 20 : frames - 5;
        bool asked = false, arrived = false;
        front_end.act = [&](RunSession& session, std::uint64_t frame) {
            if (!asked && frame == from) {
                ASSERT_EQ(session.seek(seconds), "");
                asked = true;
            } else if (asked && front_end.status.paused) {
                arrived = true;
                session.close();
            }
        };
        run_watched(pc, front_end);
        ASSERT_TRUE(arrived) << seconds << " s: the seek never ended paused";
        EXPECT_TRUE(front_end.shown == expected) << seconds << " s, seeking from frame " << from;
        EXPECT_LE(front_end.shown_end, machine::crystal_16_000.dots(seconds));
    }
}

// What a run writes from a frame on: its trace and its GIF.
struct Written {
    std::string trace, gif;
};

std::string contents(const std::filesystem::path& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, read);
        std::fclose(file);
    }
    return text;
}

// Records from the end of `frame` to the run's end, starting with `before`
// (a seek) when given; the key of the third cycle ends it.
Written written_from(machine::Speed speed, std::uint64_t frame, const std::function<void(RunSession&, bool&)>& before)
{
    tests::ScratchFolder folder("timeline");
    machine::Machine pc(speed, machine::Pacing::fast, load_program);
    pc.set_console([](std::string_view) {});
    ScriptedFrontEnd front_end;
    std::FILE* trace = std::fopen(folder.file("run.trace").c_str(), "wb");
    auto gif_file = frontends::OutputFile::create(folder.file("run.gif").string());
    EXPECT_FALSE(gif_file.is_error());
    frontends::GifRecorder gif(gif_file.release_value(), frontends::green_phosphor);
    bool ready = !before;
    bool recording = false;
    RunSession session(pc, &front_end, 3);
    front_end.act = [&](RunSession& s, std::uint64_t shown) {
        if (!ready) {
            before(s, ready);
            return;
        }
        if (!recording && shown == frame) {
            recording = true;
            pc.trace_to(trace);
            s.add_recorder(gif);
            if (s.status().paused) s.toggle_pause();
        }
    };
    session.run(run_demonstration);
    pc.trace_to(nullptr);
    std::fclose(trace);
    EXPECT_FALSE(gif.finish().is_error());
    return {contents(folder.file("run.trace")), contents(folder.file("run.gif"))};
}

TEST_P(Timeline, ARunResumedAfterASeekGoesOnAsOneNeverInterrupted)
{
    const std::uint64_t frames = frames_of_three_cycles(GetParam());
    std::mt19937 random(GetParam() == machine::Speed::pc ? 3 : 4);
    for (int trial = 0; trial < 4; ++trial) {
        const std::uint64_t frame = std::uniform_int_distribution<std::uint64_t>(2, frames - 20)(random);
        const std::uint64_t wander = std::uniform_int_distribution<std::uint64_t>(1, frames - 20)(random);
        const Written straight = written_from(GetParam(), frame, nullptr);
        // Away to another frame first, then back to the frame by a seek to its end.
        std::optional<double> frame_end;
        const Written resumed = written_from(GetParam(), frame, [&](RunSession& s, bool& ready) {
            const frontends::Timeline at = s.timeline();
            if (at.frame == frame && !frame_end) frame_end = machine::crystal_16_000.seconds(at.end_dots);
            if (at.frame == std::max(frame, wander) + 1 && !s.status().paused) ASSERT_EQ(s.seek(0.01), "");
            else if (frame_end && at.frame < frame && s.status().paused) ASSERT_EQ(s.seek(*frame_end), "");
            else if (frame_end && at.frame == frame && s.status().paused) ready = true;
        });
        ASSERT_FALSE(straight.trace.empty());
        EXPECT_TRUE(resumed.trace == straight.trace) << "from frame " << frame << ": the traces differ";
        EXPECT_TRUE(resumed.gif == straight.gif) << "from frame " << frame << ": the GIFs differ";
    }
}

TEST_P(Timeline, AKeyTypedIsPartOfTheRunASeekReplays)
{
    // The key at frame 20, early in the first cycle, ends the run after that
    // cycle; were it lost, the scripted key after two would.
    constexpr std::uint64_t key_frame = 20;
    const auto run_with_key = [&](const std::function<void(RunSession&, std::uint64_t)>& wander) {
        machine::Machine pc(GetParam(), machine::Pacing::fast, load_program);
        std::string report;
        pc.set_console([&report](std::string_view text) { report += text; });
        ScriptedFrontEnd front_end;
        bool typed = false;
        front_end.act = [&](RunSession& s, std::uint64_t frame) {
            if (!typed && frame == key_frame) {
                s.key(machine::scan::space);
                s.key(machine::scan::space | machine::scan::release);
                typed = true;
            }
            if (wander) wander(s, frame);
        };
        RunSession session(pc, &front_end, 2);
        session.run(run_demonstration);
        return std::pair{pc.frames_finished(), front_end.shown};
    };
    const auto straight = run_with_key(nullptr);
    int seeks = 0;
    const auto wandered = run_with_key([&](RunSession& s, std::uint64_t frame) {
        if (seeks == 0 && frame == 2 * key_frame) ++seeks, s.seek(0.1);          // back, before the key
        else if (seeks == 1 && s.status().paused) ++seeks, s.seek(0.7);  // forward, past it
        else if (seeks == 2 && s.status().paused) ++seeks, s.toggle_pause();
    });
    EXPECT_EQ(seeks, 3);
    EXPECT_EQ(wandered.first, straight.first) << "the run ended at another frame";
    EXPECT_TRUE(wandered.second == straight.second) << "the last frames differ";
}

// Keys come faster than frames on a busy machine: the steps and seconds asked
// for between two frames add up, from the moment the last one asked for, and
// the moment copied at once is the one they arrive at.
TEST_P(Timeline, StepsAskedBetweenTwoFramesAddUp)
{
    struct Case {
        const char* asked;
        std::function<void(RunSession&)> ask;
        std::int64_t frames_on;  // from frame 50, where the run is paused
    };
    const std::vector<Case> cases = {
        {"three frames on and one back", [](RunSession& s) { s.step(1), s.step(1), s.step(1), s.step(-1); }, 2},
        {"a second on twice", [](RunSession& s) { s.step_seconds(1), s.step_seconds(1); }, 100},
        {"a second on, a frame back", [](RunSession& s) { s.step_seconds(1), s.step(-1); }, 49},
        {"a seek, then a frame on", [](RunSession& s) { s.seek(2.0), s.step(1); }, 51},
    };
    for (const Case& c : cases) {
        machine::Machine pc(GetParam(), machine::Pacing::fast, load_program);
        pc.set_console([](std::string_view) {});
        ScriptedFrontEnd front_end;
        int stage = 0;
        std::uint64_t arrived = 0;
        std::string copied;
        front_end.act = [&](RunSession& s, std::uint64_t frame) {
            if (stage == 0 && frame == 1) {
                s.step(49);
            } else if (stage == 1 && s.status().paused) {
                EXPECT_EQ(frame, 50u) << c.asked;
                c.ask(s);
                copied = s.reopening().seconds;
            } else if (stage == 2 && s.status().paused) {
                arrived = frame;
                EXPECT_EQ(copied, s.reopening().seconds) << c.asked << ": copied before the frame came";
                s.close();
            } else {
                return;
            }
            ++stage;
        };
        run_watched(pc, front_end);
        EXPECT_EQ(static_cast<std::int64_t>(arrived) - 50, c.frames_on) << c.asked;
    }
}

// A front end that passes over the pictures of the frames it would not draw
// is still shown the frame a run stops on: paused, and at the program's end.
TEST_P(Timeline, AFrontEndPassingOverPicturesIsShownWhereTheRunStops)
{
    const std::uint64_t frames = frames_of_three_cycles(GetParam());
    for (const std::uint64_t pause_at : {std::uint64_t{1}, std::uint64_t{137}, frames / 2}) {
        // The pictures of that frame and of the last, from a run that scans every frame out.
        struct Pictures : machine::FrameObserver {
            std::uint64_t number;
            machine::Picture at, last;
            void on_frame(const machine::Frame& frame) override
            {
                if (frame.number == number) at = frame.picture;
                last = frame.picture;
            }
        } expected;
        expected.number = pause_at;
        {
            machine::Machine pc(GetParam(), machine::Pacing::fast, load_program);
            pc.set_console([](std::string_view) {});
            RunSession session(pc, nullptr, 3);
            session.add_recorder(expected);
            session.run(run_demonstration);
        }
        machine::Machine pc(GetParam(), machine::Pacing::fast, load_program);
        pc.set_console([](std::string_view) {});
        ScriptedFrontEnd front_end;
        front_end.wants_pictures = false;
        bool paused = false;
        front_end.act = [&](RunSession& s, std::uint64_t frame) {
            if (!paused && frame == pause_at) {
                s.toggle_pause();
                paused = true;
                EXPECT_TRUE(front_end.shown == expected.at) << "paused at frame " << frame;
                s.toggle_pause();
            }
        };
        run_watched(pc, front_end);
        ASSERT_TRUE(paused) << "never paused at frame " << pause_at;
        EXPECT_TRUE(front_end.shown == expected.last) << "the end, after a pause at frame " << pause_at;
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, Timeline, testing::Values(machine::Speed::pc, machine::Speed::at),
                         [](const auto& test) { return test.param == machine::Speed::pc ? "pc" : "at"; });

TEST(TimelineRefusals, NoSeekBackWhileRecordingAndNoneAtHostSpeed)
{
    {
        machine::Machine pc(machine::Speed::pc, machine::Pacing::fast, load_program);
        pc.set_console([](std::string_view) {});
        ScriptedFrontEnd front_end;
        FrameAt recorder(1);
        std::string said_back, said_forward;
        front_end.act = [&](RunSession& s, std::uint64_t frame) {
            if (frame != 100) return;
            said_back = s.seek(0.5);
            said_forward = s.step(1);
            s.close();
        };
        run_watched(pc, front_end, {&recorder});
        EXPECT_NE(said_back.find("does not go back while recording"), std::string::npos) << said_back;
        EXPECT_EQ(said_forward, "") << "forward stays open";
    }
    {
        machine::Machine pc(machine::Speed::host, machine::Pacing::real_time, load_program);
        pc.set_console([](std::string_view) {});
        ScriptedFrontEnd front_end;
        std::string said;
        front_end.act = [&](RunSession& s, std::uint64_t) {
            said = s.seek(0.5);
            s.close();
        };
        run_watched(pc, front_end);
        EXPECT_NE(said.find("not repeatable"), std::string::npos) << said;
    }
}

}  // namespace
