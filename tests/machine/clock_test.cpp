// The one clock: a change of processor while the machine runs keeps the
// emulated time and the card's rhythm of frames, and the costs follow the
// new processor; reading the status port passes only the read's own time.
#include <gtest/gtest.h>

#include <vector>

#include "display/modes.hpp"
#include "driver/program.hpp"
#include "machine/detail/services.hpp"
#include "machine/machine.hpp"
#include "seam/card_ports.hpp"
#include "seam/pc.hpp"

namespace {

struct FrameEnds : machine::FrameObserver {
    std::vector<std::uint64_t> ends;
    void on_frame(const machine::Frame& frame) override { ends.push_back(frame.end_dots); }
};

TEST(Clock, AChangeOfProcessorKeepsTheTimeAndTheFramesRhythm)
{
    machine::Machine pc(machine::Speed::pc, machine::Pacing::fast, load_program);
    FrameEnds frames;
    pc.add_frame_observer(&frames);
    graphics_mode();
    const std::uint64_t frame_length = pc.card().frame_timing().length;
    pc::detail::advance(100'000);
    const std::uint64_t before = pc.now_dots();
    const std::uint64_t cycles = pc.cycles();
    pc.set_pace({machine::Speed::at, machine::Pacing::fast});
    EXPECT_EQ(pc.cycles(), cycles) << "the clock does not jump";
    EXPECT_EQ(pc.now_dots(), before) << "nor does the emulated time";
    EXPECT_EQ(machine::detail::Services(pc).costs().byte_access, machine::processor_for(machine::Speed::at).costs.byte_access);

    // 8 MHz: a million cycles are an eighth of a second, 2,000,000 dots.
    pc::detail::advance(1'000'000);
    EXPECT_EQ(pc.now_dots() - before, 2'000'000u);
    ASSERT_GE(frames.ends.size(), 10u);
    for (std::size_t k = 1; k < frames.ends.size(); ++k)
        EXPECT_EQ(frames.ends[k] - frames.ends[k - 1], frame_length) << "frame " << k;
    pc.remove_frame_observer(&frames);
}

TEST(Clock, ReadingTheStatusPortPassesOnlyTheReadsTime)
{
    for (const machine::Speed speed : {machine::Speed::pc, machine::Speed::at}) {
        machine::Machine pc(speed, machine::Pacing::fast, load_program);
        graphics_mode();
        const std::uint64_t cycles = pc.cycles();
        for (int read = 0; read < 100'000; ++read) {
            const bool high = (pc::port_read(card_port::status) & card_port::vertical_sync) != 0;
            ASSERT_EQ(high, pc.in_vertical_sync()) << "read " << read;
        }
        EXPECT_EQ(pc.cycles() - cycles, 100'000u * machine::detail::Services(pc).costs().port_read);
    }
}

}  // namespace
