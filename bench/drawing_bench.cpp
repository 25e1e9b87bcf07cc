// Costs on this host of draw_line, draw_circle and one whole headless cycle
// on the emulated PC, and of the floor: bare loops making as many byte
// read-modify-writes as one cycle, as many busy-wait counts and as many zero
// word stores, every address computed in registers. The cycle over the floor
// is what the emulation and the drawing add to the memory work the cycle must
// do; it is timed pair by pair, a cycle and a floor alternating on one core,
// so that what the host does meanwhile moves both alike.
//
//   hgc_bench [--pairs=N] [benchmark options]   the benchmarks, then N pairs
//   hgc_bench --once=cycle|floor                 one of either and nothing
//                                                else, for an instruction count
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

constexpr std::uint32_t page_size = 0x8000;

// What one cycle asks of the card's memory and of the processor's counting.
struct CycleWork {
    std::uint64_t or_accesses = 0;
    std::uint64_t and_accesses = 0;
    std::uint64_t wait_counts = 0;
    std::uint64_t zero_words = 0;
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

// The number after `prefix` and one field, or after `prefix` alone.
std::uint64_t field_after(std::string_view line, std::string_view prefix, bool skip_one)
{
    std::string rest(line.substr(prefix.size()));
    if (skip_one) rest.erase(0, rest.find(' ') + 1);
    return std::strtoull(rest.c_str(), nullptr, 16);
}

CycleWork count_cycle_work()
{
    const std::string trace = trace_of_one_cycle();
    std::string_view lines(trace);
    CycleWork work;
    while (!lines.empty()) {
        const auto end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        if (line.starts_with("or ")) ++work.or_accesses;
        if (line.starts_with("and ")) ++work.and_accesses;
        if (line.starts_with("wait ")) work.wait_counts += field_after(line, "wait ", false);
        if (line.starts_with("zero ")) work.zero_words += field_after(line, "zero ", true);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
    return work;
}

const CycleWork& work_of_one_cycle()
{
    static const CycleWork work = count_cycle_work();
    return work;
}

constexpr std::size_t page_wrap = page_size - 1;

// The floor's own page, as large as the card's page 1.
std::uint8_t floor_page[page_size];

// A pixel's step to the right, as a row's run makes it: the mask moves one
// bit, into the next byte from the rightmost. The empty statement keeps the
// offset and the mask in registers, one access a step, never folded together.
void step_right(std::size_t& offset, std::uint8_t& mask)
{
    mask = static_cast<std::uint8_t>(mask >> 1 | mask << 7);
    offset = (offset + (mask >> 7)) & page_wrap;
    asm("" : "+r"(offset), "+r"(mask));
}

void set_bytes(std::uint64_t count)
{
    std::size_t offset = 0;
    std::uint8_t mask = 0x80;
    for (; count != 0; --count) {
        floor_page[offset] |= mask;
        step_right(offset, mask);
    }
}

void clear_bytes(std::uint64_t count)
{
    std::size_t offset = 0;
    std::uint8_t mask = 0x80;
    for (; count != 0; --count) {
        floor_page[offset] &= static_cast<std::uint8_t>(~mask);
        step_right(offset, mask);
    }
}

// Counted as the program's busy-wait counts: an increment and a comparison.
void count_waits(std::uint64_t counts)
{
    for (std::uint64_t count = 0; count < counts;) {
        ++count;
        asm volatile("" : "+r"(count));
    }
}

void store_zero_words(std::uint64_t words)
{
    for (std::uint64_t bytes = 2 * words; bytes != 0;) {
        const std::uint64_t piece = std::min<std::uint64_t>(bytes, page_size);
        std::memset(floor_page, 0, piece);
        benchmark::ClobberMemory();
        bytes -= piece;
    }
}

}  // namespace

// Not inlined and not mangled, so that an instruction count can find them by name.
extern "C" [[gnu::noinline]] void measured_floor()
{
    const CycleWork& work = work_of_one_cycle();
    set_bytes(work.or_accesses);
    clear_bytes(work.and_accesses);
    count_waits(work.wait_counts);
    store_zero_words(work.zero_words);
    benchmark::DoNotOptimize(floor_page);
}

extern "C" [[gnu::noinline]] void measured_cycle() { run_cycle(); }

namespace {

void bench_floor(benchmark::State& state)
{
    const CycleWork& work = work_of_one_cycle();
    for (auto _ : state) measured_floor();
    state.counters["or_accesses"] = static_cast<double>(work.or_accesses);
    state.counters["and_accesses"] = static_cast<double>(work.and_accesses);
    state.counters["wait_counts"] = static_cast<double>(work.wait_counts);
    state.counters["zero_words"] = static_cast<double>(work.zero_words);
}

void bench_cycle(benchmark::State& state)
{
    machine::Machine pc(machine::Speed::pc, machine::Pacing::fast);
    graphics_mode();
    for (auto _ : state) measured_cycle();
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

// Every later thread and the measurements stay on the core the program
// started on; returns that core.
int pin_to_current_core()
{
    const int core = sched_getcpu();
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(core, &cores);
    if (sched_setaffinity(0, sizeof cores, &cores) != 0) std::perror("hgc_bench: sched_setaffinity");
    return core;
}

template <typename Work>
double seconds_of(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The value at fraction `at` (0 to 1) of sorted `values`.
double quantile(const std::vector<double>& values, double at)
{
    return values[static_cast<std::size_t>(at * static_cast<double>(values.size() - 1) + 0.5)];
}

// A cycle and a floor, then the other way round, `pairs` times after a few to
// warm up; each pair's ratio stands on its own.
void time_pairs(int pairs, int core)
{
    constexpr int warm_up_pairs = 20;
    work_of_one_cycle();
    machine::Machine pc(machine::Speed::pc, machine::Pacing::fast);
    graphics_mode();
    std::vector<double> cycles, floors, ratios;
    for (int pair = -warm_up_pairs; pair < pairs; ++pair) {
        double cycle = 0, floor = 0;
        if (pair % 2 == 0) {
            cycle = seconds_of(measured_cycle);
            floor = seconds_of(measured_floor);
        } else {
            floor = seconds_of(measured_floor);
            cycle = seconds_of(measured_cycle);
        }
        if (pair < 0) continue;
        cycles.push_back(cycle);
        floors.push_back(floor);
        ratios.push_back(cycle / floor);
    }
    for (auto* values : {&cycles, &floors, &ratios}) std::sort(values->begin(), values->end());
    std::printf("\n%d pairs of a cycle and its floor, alternating on core %d:\n", pairs, core);
    std::printf("  cycle        median %.3f ms\n", 1e3 * quantile(cycles, 0.5));
    std::printf("  floor        median %.3f ms\n", 1e3 * quantile(floors, 0.5));
    std::printf("  cycle/floor  median %.3f, quartiles %.3f to %.3f, range %.3f to %.3f\n", quantile(ratios, 0.5),
                quantile(ratios, 0.25), quantile(ratios, 0.75), ratios.front(), ratios.back());
}

// One cycle or one floor, each after what it needs has been set up.
int run_once(std::string_view which)
{
    work_of_one_cycle();
    if (which == "floor") {
        measured_floor();
        return 0;
    }
    if (which != "cycle") {
        std::fprintf(stderr, "hgc_bench: --once takes cycle or floor\n");
        return 2;
    }
    machine::Machine pc(machine::Speed::pc, machine::Pacing::fast);
    graphics_mode();
    measured_cycle();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int pairs = 400;
    // This program's own options go before the benchmark library sees the rest.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--once=")) return run_once(arg.substr(7));
        if (arg.starts_with("--pairs=")) pairs = std::atoi(argv[i] + 8);
        else rest.push_back(argv[i]);
    }
    int rest_count = static_cast<int>(rest.size());
    const int core = pin_to_current_core();
    benchmark::Initialize(&rest_count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (pairs > 0) time_pairs(pairs, core);
    return 0;
}
