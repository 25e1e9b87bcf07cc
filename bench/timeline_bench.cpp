// How long a seek takes: the run from power-on to the frame showing at the
// moment, as fast as the machine goes and with no picture, which is what a
// seek back does (a seek forward runs only from where the run stands).
#include <benchmark/benchmark.h>

#include <string_view>

#include "driver/program.hpp"
#include "driver/run.hpp"
#include "frontends/common/run_session.hpp"
#include "machine/machine.hpp"

namespace {

// Seeks at the first frame's end and closes once the seek has stopped.
class Seeker : public frontends::FrontEnd {
public:
    explicit Seeker(double seconds) : seconds_(seconds) {}
    void on_frame(const machine::Frame&) override {}
    void take_input(frontends::RunSession& session) override
    {
        if (!asked_) {
            asked_ = true;
            session.seek(seconds_);
        } else if (paused_) {
            session.close();
        }
    }
    void wait_for_input() override {}
    void show_status(const frontends::RunStatus& status) override { paused_ = status.paused; }

private:
    double seconds_;
    bool asked_ = false, paused_ = false;
};

void seek(benchmark::State& state, machine::Speed speed)
{
    const auto seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        machine::Machine pc(speed, machine::Pacing::fast, load_program);
        pc.set_console([](std::string_view) {});
        Seeker seeker(seconds);
        frontends::RunSession session(pc, &seeker, std::nullopt);
        session.run(run_demonstration);
        benchmark::DoNotOptimize(pc.frames_finished());
    }
}

void seek_at_pc(benchmark::State& state) { seek(state, machine::Speed::pc); }
void seek_at_at(benchmark::State& state) { seek(state, machine::Speed::at); }

BENCHMARK(seek_at_pc)->Arg(60)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(seek_at_at)->Arg(60)->Arg(600)->Arg(3600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
