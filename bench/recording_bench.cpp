// The GIF recorder on this host: the time it takes to encode one whole run's
// frames (a cycle at PC speed and the report), in either shape, with the
// file's size beside what `gifsicle -O3` makes of the same file, and the
// time gifsicle takes for that, side by side in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/run.hpp"
#include "frontends/headless/scripted_user.hpp"
#include "frontends/recording/gif_recorder.hpp"
#include "frontends/recording/output_file.hpp"
#include "machine/machine.hpp"

namespace {

namespace fs = std::filesystem;

struct ShownFrame {
    machine::Picture picture;
    std::vector<std::uint8_t> changed_rows;  // as the machine found them
    std::uint64_t end_dots;
    bool graphics, video_enabled;
};

// Every frame of one headless run, kept to be recorded again and again.
class FrameStore : public machine::FrameObserver {
public:
    void on_frame(const machine::Frame& frame) override
    {
        frames.push_back({frame.picture, {frame.changed_rows.begin(), frame.changed_rows.end()}, frame.end_dots,
                          frame.graphics, frame.video_enabled});
    }
    std::vector<ShownFrame> frames;
};

const std::vector<ShownFrame>& one_run()
{
    static const std::vector<ShownFrame> frames = [] {
        FrameStore store;
        machine::Machine pc(machine::Speed::pc, machine::Pacing::fast);
        pc.set_console([](std::string_view) {});
        pc.add_frame_observer(&store);
        frontends::ScriptedUser user(1);
        pc.add_key_source(&user);
        run_demonstration();
        pc.finish_frame_under_way();
        return store.frames;
    }();
    return frames;
}

// A folder of the benchmark's own, removed when it ends.
class WorkFolder {
public:
    WorkFolder()
    {
        std::string name = (fs::temp_directory_path() / "hgc-recording-bench-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) std::abort();
        path_ = name;
    }
    ~WorkFolder() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

bool record(const std::string& path, frontends::RecordingShape shape)
{
    auto file = frontends::OutputFile::create(path);
    if (file.is_error()) return false;
    frontends::GifRecorder recorder(file.release_value(), frontends::green_phosphor, shape);
    // Each frame says which rows it changed, as the machine's do.
    std::uint64_t number = 0;
    for (const ShownFrame& frame : one_run())
        recorder.on_frame(machine::Frame{frame.picture, nullptr, frame.changed_rows, frame.end_dots, ++number, frame.graphics,
                                         frame.video_enabled, machine::crystal_16_000});
    return !recorder.finish().is_error();
}

bool run_gifsicle(const std::string& from, const std::string& to)
{
    return std::system(("gifsicle -O3 '" + from + "' -o '" + to + "'").c_str()) == 0;
}

frontends::RecordingShape shape_of(const benchmark::State& state)
{
    return state.range(0) == 0 ? frontends::RecordingShape::card : frontends::RecordingShape::monitor;
}

void bench_record_gif(benchmark::State& state)
{
    one_run();
    const WorkFolder folder;
    const std::string ours = folder.file("ours.gif"), optimised = folder.file("gifsicle.gif");
    for (auto _ : state)
        if (!record(ours, shape_of(state))) return state.SkipWithError("the recording failed");
    state.counters["frames_in"] = static_cast<double>(one_run().size());
    state.counters["bytes"] = static_cast<double>(fs::file_size(ours));
    if (!run_gifsicle(ours, optimised)) return;  // no gifsicle here: our figures alone
    state.counters["gifsicle_O3_bytes"] = static_cast<double>(fs::file_size(optimised));
    state.counters["bytes_over_gifsicle"] =
        static_cast<double>(fs::file_size(ours)) / static_cast<double>(fs::file_size(optimised));
}

// What gifsicle -O3 takes to optimise our recording, a process started each time.
void bench_gifsicle_O3(benchmark::State& state)
{
    const WorkFolder folder;
    const std::string ours = folder.file("ours.gif"), optimised = folder.file("gifsicle.gif");
    if (!record(ours, shape_of(state))) return state.SkipWithError("the recording failed");
    for (auto _ : state)
        if (!run_gifsicle(ours, optimised)) return state.SkipWithError("gifsicle is not installed (scripts/install-deps)");
}

}  // namespace

BENCHMARK(bench_record_gif)->ArgName("monitor")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_gifsicle_O3)->ArgName("monitor")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
