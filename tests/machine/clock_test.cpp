// The one clock: a change of processor while the machine runs keeps the
// emulated time and the card's rhythm of frames, and the costs follow the
// new processor; reading the status port passes only the read's own time.
// The card's crystal sets how many frames an emulated second holds, in either
// mode, and stays through a power-on; the processor's time is its own.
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

TEST(Clock, TheCrystalSetsTheFrameRates)
{
    // Frames a second: the crystal over 864 x 370 dots a graphics frame, 882 x 370 a text one.
    struct Rates {
        machine::DotClock crystal;
        double graphics, text;
    };
    for (const Rates r : {Rates{machine::crystal_16_000, 50.05, 49.03}, Rates{machine::crystal_16_257, 50.85, 49.82}}) {
        SCOPED_TRACE(testing::Message() << r.crystal.hz() << " Hz");
        machine::Machine pc(machine::Speed::pc, machine::Pacing::fast, load_program, r.crystal);
        pc.power_on();
        EXPECT_EQ(pc.card().dot_clock(), r.crystal) << "kept through a power-on";
        FrameEnds frames;
        pc.add_frame_observer(&frames);
        for (const bool graphics : {false, true}) {
            if (graphics) graphics_mode();
            frames.ends.clear();
            // 4.77 MHz: a tenth of a second's cycles, whatever the crystal.
            const std::uint64_t before = pc.now_dots();
            pc::detail::advance(477'273);
            EXPECT_NEAR(pc.card().dot_clock().seconds(pc.now_dots() - before), 0.1, 1e-6);
            ASSERT_GE(frames.ends.size(), 3u);
            const double seconds = pc.card().dot_clock().seconds(frames.ends.back() - frames.ends[1]);
            EXPECT_NEAR(double(frames.ends.size() - 2) / seconds, graphics ? r.graphics : r.text, 0.005)
                << (graphics ? "graphics" : "text");
        }
        pc.remove_frame_observer(&frames);
    }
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
