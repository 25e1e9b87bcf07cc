// Costs on this host of draw_line, draw_circle and one whole headless cycle
// on the emulated PC, and of the floor: a bare loop making the same byte
// read-modify-writes as one cycle, at the same offsets in the same order,
// and as many busy-wait counts. The ratio cycle/floor is what the emulation
// and the drawing add to the memory work the cycle must do.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "display/modes.hpp"
#include "driver/cycle.hpp"
#include "lines/lines.hpp"
#include "machine/machine.hpp"
#include "machine/trace.hpp"
#include "shapes/circles.hpp"

namespace {

// One byte read-modify-write: the byte becomes (byte AND keep) OR set.
struct ByteUpdate {
    std::uint16_t offset;
    std::uint8_t keep;
    std::uint8_t set;
};

// What one cycle asks of the machine, read from its trace.
struct CycleWork {
    std::vector<ByteUpdate> updates;
    std::uint64_t wait_counts = 0;
};

// The trace lines of one cycle, run on a machine of its own.
std::string trace_of_one_cycle()
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&text, &size);
    std::size_t start = 0;
    {
        machine::Machine pc(machine::Speed::pc, machine::Pacing::fast);
        graphics_mode();
        pc.trace_to(file);
        pc.flush_trace();
        start = size;
        run_cycle();
        pc.trace_to(nullptr);
    }  // the writer flushes as it goes, before the stream closes
    std::fclose(file);
    std::string lines(text + start, size - start);
    std::free(text);
    return lines;
}

CycleWork count_cycle_work()
{
    const std::string trace = trace_of_one_cycle();
    std::string_view lines(trace);
    CycleWork work;
    while (!lines.empty()) {
        const auto end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        const bool set = line.starts_with("or "), clear = line.starts_with("and ");
        if (set || clear) {
            const std::string fields(line.substr(set ? 3 : 4));
            char* rest = nullptr;
            const auto offset = static_cast<std::uint16_t>(std::strtoul(fields.c_str(), &rest, 16));
            const auto mask = static_cast<std::uint8_t>(std::strtoul(rest, nullptr, 16));
            work.updates.push_back(set ? ByteUpdate{offset, 0xFF, mask}
                                       : ByteUpdate{offset, static_cast<std::uint8_t>(~mask), 0});
        }
        if (line.starts_with("wait ")) work.wait_counts += std::strtoul(std::string(line.substr(5)).c_str(), nullptr, 16);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
    return work;
}

const CycleWork& work_of_one_cycle()
{
    static const CycleWork work = count_cycle_work();
    return work;
}

void bench_floor(benchmark::State& state)
{
    const CycleWork& work = work_of_one_cycle();
    static std::array<std::uint8_t, 0x8000> page{};
    for (auto _ : state) {
        for (const ByteUpdate& update : work.updates) {
            std::uint8_t& byte = page[update.offset & 0x7FFF];
            byte = static_cast<std::uint8_t>((byte & update.keep) | update.set);
        }
        for (std::uint64_t count = 0; count < work.wait_counts;) {
            ++count;
            asm volatile("" : "+r"(count));
        }
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["byte_accesses"] = static_cast<double>(work.updates.size());
    state.counters["wait_counts"] = static_cast<double>(work.wait_counts);
}

void bench_cycle(benchmark::State& state)
{
    work_of_one_cycle();
    machine::Machine pc(machine::Speed::pc, machine::Pacing::fast);
    graphics_mode();
    for (auto _ : state) run_cycle();
}

void bench_draw_line(benchmark::State& state)
{
    machine::Machine pc(machine::Speed::pc, machine::Pacing::fast);
    graphics_mode();
    for (auto _ : state) {
        draw_line(0, 0, 719, 347);
        erase_line(0, 0, 719, 347);
    }
    state.SetItemsProcessed(state.iterations() * 2 * 720);
}

void bench_draw_circle(benchmark::State& state)
{
    machine::Machine pc(machine::Speed::pc, machine::Pacing::fast);
    graphics_mode();
    for (auto _ : state) {
        draw_circle(360, 174, 120);
        erase_circle(360, 174, 120);
    }
    state.SetItemsProcessed(state.iterations() * 2 * 728);
}

BENCHMARK(bench_draw_line);
BENCHMARK(bench_draw_circle);
BENCHMARK(bench_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_cycle)->Unit(benchmark::kMillisecond);

// Reports as usual, then the ratio of the cycle to its floor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean")
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void print_ratio() const
    {
        const auto cycle = times_.find("bench_cycle"), floor = times_.find("bench_floor");
        if (cycle == times_.end() || floor == times_.end()) return;
        std::printf("cycle/floor = %.2f\n", cycle->second / floor->second);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio();
    benchmark::Shutdown();
    return 0;
}
