// A write watcher hears of every write to the card's memory, with its kind,
// exactly the writes the trace lists; nothing once it is taken away; and
// watching changes neither the trace, nor the frames, nor the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/modes.hpp"
#include "display/pixels.hpp"
#include "driver/program.hpp"
#include "driver/run.hpp"
#include "frontends/headless/scripted_user.hpp"
#include "machine/machine.hpp"
#include "tests/support/harness.hpp"

namespace {

struct Heard {
    std::uint32_t address;
    machine::WriteKind kind;
    bool operator==(const Heard&) const = default;
};

class Recorder : public machine::WriteWatcher {
public:
    void on_write(std::uint32_t address, machine::WriteKind kind) override { heard.push_back({address, kind}); }
    std::vector<Heard> heard;
};

// The writes the trace's frame-buffer events make, byte by byte, in the card's 64 KiB.
std::vector<Heard> writes_traced(const std::vector<std::string>& events)
{
    std::vector<Heard> writes;
    for (const std::string& event : events) {
        unsigned offset = 0, value = 0;
        if (std::sscanf(event.c_str(), "or %x %x", &offset, &value) == 2)
            writes.push_back({0x8000 + offset, machine::WriteKind::set_bits});
        else if (std::sscanf(event.c_str(), "and %x %x", &offset, &value) == 2)
            writes.push_back({0x8000 + offset, machine::WriteKind::clear_bits});
        else if (std::sscanf(event.c_str(), "zero %x %x", &offset, &value) == 2)
            for (unsigned byte = 0; byte < 2 * value; ++byte)
                writes.push_back({0x8000 + ((offset + byte) & 0x7FFF), machine::WriteKind::zero});
    }
    return writes;
}

TEST(WriteWatch, HearsEachWriteTheTraceListsWithItsKind)
{
    test_support::TracedMachine pc;
    Recorder recorder;
    pc.pc().watch_writes(&recorder);
    graphics_mode();  // clears page 1: zero stores
    for (const int x : {0, 7, 8, 719}) set_pixel(static_cast<std::int16_t>(x), 347);
    clear_pixel(7, 347);
    clear_pixel(100, 100);  // a byte cleared that held nothing is still written
    (void)test_pixel(0, 347);  // a read is no write
    const std::vector<Heard> traced = writes_traced(pc.events());
    ASSERT_GT(traced.size(), 0x8000u);
    EXPECT_EQ(recorder.heard, traced);
    for (const machine::WriteKind kind :
         {machine::WriteKind::set_bits, machine::WriteKind::clear_bits, machine::WriteKind::zero})
        EXPECT_TRUE(std::any_of(recorder.heard.begin(), recorder.heard.end(),
                                [kind](const Heard& h) { return h.kind == kind; }))
            << static_cast<int>(kind);

    pc.pc().watch_writes(nullptr);
    recorder.heard.clear();
    set_pixel(1, 1);
    graphics_mode();
    EXPECT_TRUE(recorder.heard.empty());
}

// What a run gives that anyone could see: every frame's picture, memory and
// end, the console, and the clock at the end; and the trace when one is kept.
struct RunOutputs {
    std::vector<std::uint8_t> frames;
    std::string console;
    std::uint64_t cycles = 0;
    std::string trace;
    std::size_t writes_heard = 0;
    bool operator==(const RunOutputs& other) const
    {
        return frames == other.frames && console == other.console && cycles == other.cycles && trace == other.trace;
    }
};

class FrameKeeper : public machine::FrameObserver {
public:
    explicit FrameKeeper(std::vector<std::uint8_t>& kept) : kept_(kept) {}
    void on_frame(const machine::Frame& frame) override
    {
        kept_.insert(kept_.end(), frame.picture.bits.begin(), frame.picture.bits.end());
        kept_.insert(kept_.end(), frame.memory.begin(), frame.memory.end());
        for (int byte = 0; byte < 8; ++byte) kept_.push_back(static_cast<std::uint8_t>(frame.end_dots >> (8 * byte)));
    }

private:
    std::vector<std::uint8_t>& kept_;
};

RunOutputs run_demonstration_with(bool watched, bool traced)
{
    RunOutputs outputs;
    machine::Machine pc(machine::Speed::pc, machine::Pacing::fast, load_program);
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* file = traced ? open_memstream(&buffer, &size) : nullptr;
    if (traced) pc.trace_to(file);
    Recorder recorder;
    if (watched) pc.watch_writes(&recorder);
    FrameKeeper keeper(outputs.frames);
    pc.add_frame_observer(&keeper);
    frontends::ScriptedUser user(3);
    pc.add_key_source(&user);
    pc.set_console([&](std::string_view text) { outputs.console.append(text); });
    run_demonstration();
    pc.finish_frame_under_way();
    outputs.cycles = pc.cycles();
    outputs.writes_heard = recorder.heard.size();
    if (traced) {
        pc.trace_to(nullptr);
        std::fclose(file);
        outputs.trace.assign(buffer, size);
        std::free(buffer);
    }
    return outputs;
}

TEST(WriteWatch, ChangesNothingARunGives)
{
    for (const bool traced : {false, true}) {
        SCOPED_TRACE(traced ? "traced" : "untraced");
        const RunOutputs unwatched = run_demonstration_with(false, traced);
        const RunOutputs watched = run_demonstration_with(true, traced);
        EXPECT_GT(watched.writes_heard, 0x8000u);
        EXPECT_EQ(unwatched.frames.size(), watched.frames.size());
        EXPECT_TRUE(unwatched == watched);
        if (traced) {
            EXPECT_FALSE(watched.trace.empty());
        }
    }
}

}  // namespace
