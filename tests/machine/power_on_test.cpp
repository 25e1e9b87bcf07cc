// Power-on: after a run, one call puts the machine and the program back as
// they were at switch-on, so that the same run again gives the same trace
// and takes the same time.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "display/pixels.hpp"
#include "driver/program.hpp"
#include "driver/run.hpp"
#include "frontends/headless/scripted_user.hpp"
#include "lines/lines.hpp"
#include "machine/detail/services.hpp"
#include "machine/machine.hpp"
#include "machine/trace.hpp"
#include "shapes/circles.hpp"

namespace {

// The trace of one run ended by a scripted key after one cycle.
std::string traced_run(machine::Machine& pc)
{
    char* text = nullptr;
    std::size_t size = 0;
    // The stream allocates the buffer behind `text` and keeps `text` and `size` current only as of
    // a flush or close.
    std::FILE* file = open_memstream(&text, &size);
    {
        pc.trace_to(file);
        frontends::ScriptedUser user(1);
        pc.add_key_source(&user);
        run_demonstration();
        // Tracing stops before power_on(), so the reset adds no events, and before fclose(), so
        // the machine never writes to a closed stream.
        pc.trace_to(nullptr);
        // `user` dies at the end of this block, so the machine must let go of its address first.
        pc.remove_key_source(&user);
        pc.power_on();
    }
    // Closing flushes the last events and settles `text` and `size`; reading them earlier could
    // miss the tail.
    std::fclose(file);
    std::string result(text, size);
    // The buffer from open_memstream belongs to the caller, and is freed only once `result` has
    // its copy.
    std::free(text);
    return result;
}

TEST(PowerOn, PutsTheProgramsModuleStateBack)
{
    machine::Machine pc(machine::Speed::pc, machine::Pacing::fast, load_program);
    pc.set_console([](std::string_view) {});
    // These calls and the assignment move the module variables off their initial values, so the
    // checks below can't pass merely because nothing was touched.
    set_pixel(100, 101);
    draw_line(3, 4, 50, 20);
    erase_line(5, 6, 7, 90);
    circle_aspect = 5.0;
    pc.power_on();
    EXPECT_EQ(pixel_x, 0);
    EXPECT_EQ(pixel_offset, 0);
    EXPECT_EQ(pixel_mask, 0x80);
    EXPECT_EQ(draw_state.start_x, 0);
    EXPECT_EQ(draw_state.step_y, 0);
    EXPECT_EQ(erase_state.start_y, 0);
    EXPECT_EQ(circle_aspect, initial_circle_aspect);
}

TEST(PowerOn, LeavesTheCardAsTheBiosLeavesItAtSwitchOn)
{
    // The reference is a bare card that has only had its mode set, with no machine or program
    // involved.
    machine::Card fresh;
    machine::Bios(fresh).set_video_mode(machine::Bios::monochrome_text_mode);

    machine::Machine pc(machine::Speed::at, machine::Pacing::fast, load_program);
    pc.set_console([](std::string_view) {});
    frontends::ScriptedUser user(0);
    pc.add_key_source(&user);
    run_demonstration();
    // Leaves a keystroke waiting, so the empty buffer checked below is power_on()'s doing.
    machine::detail::Services(pc).keyboard().type({machine::scan::space, ' '});
    pc.power_on();

    EXPECT_EQ(pc.cycles(), 0u);
    EXPECT_EQ(pc.frames_finished(), 0u);
    EXPECT_FALSE(pc.keyboard().buffer().peek().has_value()) << "keys typed before power-on are gone";
    EXPECT_EQ(pc.card().config_switch(), fresh.config_switch());
    EXPECT_EQ(pc.card().mode_control(), fresh.mode_control());
    for (int reg = 0; reg < machine::crtc::count; ++reg) EXPECT_EQ(pc.card().crtc(reg), fresh.crtc(reg)) << "R" << reg;
    // Compares the card's whole memory, so a byte left over outside the visible screen fails too.
    EXPECT_TRUE(std::equal(fresh.memory(), fresh.memory() + machine::Card::memory_size, pc.card().memory()));
}

TEST(PowerOn, RunsTheSameRunAgainEventForEvent)
{
    machine::Machine pc(machine::Speed::pc, machine::Pacing::fast, load_program);
    pc.set_console([](std::string_view) {});
    // Both runs use the same machine; the power_on() that ends the first is all that separates
    // them.
    const std::string first = traced_run(pc);
    const std::string second = traced_run(pc);
    // Two empty or cut-short traces would also be equal, so the first must exceed a million bytes.
    EXPECT_GT(first.size(), 1'000'000u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both long traces.
    EXPECT_TRUE(first == second) << "the second run's trace differs from the first's";
}

}  // namespace
