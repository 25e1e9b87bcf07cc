// Graphics mode's port sequence, page clear and five-frame wait; text mode
// through the BIOS; the cursor call's low bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/modes.hpp"
#include "display/pixels.hpp"
#include "machine/machine.hpp"
#include "seam/pc.hpp"
#include "tests/support/harness.hpp"

namespace {

// Spellings follow the trace: "out", port, value, in hex. After the configuration switch and the
// mode control come sixteen index/data pairs for CRTC registers 0 to 15, 34 events in all. They
// must come in this order, since the value written to 3B5h goes to the register last named at
// 3B4h.
const std::vector<std::string> graphics_ports_before_clear = {
    "out 3bf 03", "out 3b8 a2",
    "out 3b4 00", "out 3b5 35", "out 3b4 01", "out 3b5 2d", "out 3b4 02", "out 3b5 2e", "out 3b4 03", "out 3b5 07",
    "out 3b4 04", "out 3b5 5b", "out 3b4 05", "out 3b5 02", "out 3b4 06", "out 3b5 57", "out 3b4 07", "out 3b5 57",
    "out 3b4 08", "out 3b5 02", "out 3b4 09", "out 3b5 03", "out 3b4 0a", "out 3b5 00", "out 3b4 0b", "out 3b5 00",
    "out 3b4 0c", "out 3b5 00", "out 3b4 0d", "out 3b5 00", "out 3b4 0e", "out 3b5 00", "out 3b4 0f", "out 3b5 00",
};

// The data bytes of the list above, indexed by register, to compare with what the card holds;
// change the two together. 57h = 87 rows of 3 + 1 scan lines give the 348 lines of the picture.
constexpr std::uint8_t graphics_table[16] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57,
                                             0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Counts the rounds of "read until bit 7 is 1, then until it is 0" in a run
// of status reads; fails unless the run ends on the read completing a round.
int sync_rounds(const std::vector<std::string>& reads)
{
    // For example, the reads 00, 80, 80, 00 make one round: the leading low is ignored and the two
    // highs count once.
    int rounds = 0;
    bool seen_high = false;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const bool high = reads[i] == "in 3ba 80";
        // A read of another value fails here, and is then treated as low so that the count can go
        // on.
        EXPECT_TRUE(high || reads[i] == "in 3ba 00") << reads[i];
        if (high) seen_high = true;
        else if (seen_high) {
            ++rounds;
            seen_high = false;
            // Reads after the fifth round would mean the wait ran on too long, even if they never
            // made up a sixth.
            if (rounds == 5) {
                EXPECT_EQ(i + 1, reads.size()) << "reads after the fifth round";
            }
        }
    }
    // Still set when the last read was high, which is a round begun but not finished.
    EXPECT_FALSE(seen_high);
    return rounds;
}

TEST(GraphicsMode, WritesThePortsClearsThePageWaitsFiveFramesThenShowsIt)
{
    test_support::TracedMachine pc;
    graphics_mode();
    const auto events = pc.events();

    // The indexing and the iterator arithmetic below need the 34 port writes, the clear, at least
    // one status read and the closing write, so a shorter trace must stop the test here.
    ASSERT_GT(events.size(), graphics_ports_before_clear.size() + 2);
    EXPECT_TRUE(std::equal(graphics_ports_before_clear.begin(), graphics_ports_before_clear.end(), events.begin()));
    EXPECT_EQ(events[graphics_ports_before_clear.size()], "zero 0000 4000");
    EXPECT_EQ(events.back(), "out 3b8 aa");
    // Everything between the clear and the last write goes to sync_rounds, so an event other than
    // a status read in there fails too.
    const std::vector<std::string> reads(events.begin() + static_cast<long>(graphics_ports_before_clear.size()) + 1,
                                         events.end() - 1);
    EXPECT_EQ(sync_rounds(reads), 5);

    // The trace says what was written; these checks show that the card took it.
    const auto& card = pc.card();
    EXPECT_EQ(card.config_switch(), 0x03);
    EXPECT_EQ(card.mode_control(), 0xAA);
    for (int reg = 0; reg < 16; ++reg) EXPECT_EQ(card.crtc(reg), graphics_table[reg]) << "R" << reg;
}

TEST(GraphicsMode, WaitsBetweenFourAndFiveFramesAfterTheClear)
{
    test_support::TracedMachine pc;
    auto dots = [&] { return pc.pc().now_dots(); };
    graphics_mode();  // from here on every frame has the graphics timing
    const std::uint64_t frame = pc.card().frame_timing().length;
    for (int phase = 0; phase < 8; ++phase) {
        // The advance is relative, so the starting points drift from round to round and the wait
        // is not measured at one lucky moment.
        pc::detail::advance(static_cast<std::uint32_t>(phase * 37'000));  // start somewhere else in the frame
        // graphics_mode contains the same clear, so timing one alone lets its cost be subtracted
        // below.
        const auto clear_start = dots();
        clear_screen();
        const auto clear = dots() - clear_start;
        const auto start = dots();
        graphics_mode();
        // The first round may end almost at once or take nearly a whole frame, depending on where
        // the wait starts; the other four take a full frame each. That gives the bounds of 4 and 5
        // frames.
        const auto wait = dots() - start - clear;
        // The port writes around the wait cost a few thousand dots at most.
        EXPECT_GE(wait, 4 * frame - 5000) << phase;
        EXPECT_LE(wait, 5 * frame + 5000) << phase;
    }
}

TEST(GraphicsMode, KeepsVideoOffUntilTheWaitIsOver)
{
    test_support::TracedMachine pc;
    // Status reads land only during the wait; the mode control must then read A2h.
    struct Watcher : machine::FrameObserver {
        machine::Card* card;
        std::vector<std::uint8_t> modes;
        void on_frame(const machine::Frame&) override { modes.push_back(card->mode_control()); }
    } frames;
    // Set before the observer is registered, because on_frame reads through this pointer.
    frames.card = &pc.card();
    pc.pc().add_frame_observer(&frames);
    graphics_mode();
    // Without a recorded frame the loop below would check nothing and still pass.
    ASSERT_FALSE(frames.modes.empty());
    for (const auto mode : frames.modes) EXPECT_EQ(mode, 0xA2);
}

TEST(GraphicsMode, ErasesWhatWasDrawnWhenCalledAgain)
{
    test_support::TracedMachine pc;
    graphics_mode();
    // Opposite corners of the picture, so that a clear which stops short at either end leaves a
    // pixel lit.
    set_pixel(0, 0);
    set_pixel(719, 347);
    graphics_mode();
    EXPECT_EQ(pc.lit_count(), 0u);
    EXPECT_EQ(pc.card().mode_control(), 0xAA);
}

TEST(ClearScreen, StoresZeroWordsOverAllOfPageOneInOneCall)
{
    test_support::TracedMachine pc;
    graphics_mode();
    std::uint8_t* page = pc.card().memory() + machine::Card::page_size;
    // 4000h words are 32,768 bytes, while the picture uses 348 x 90 = 31,320. Pixel tests alone
    // could not see whether the rest was cleared.
    std::fill(page, page + machine::Card::page_size, std::uint8_t{0xFF});  // the unshown bytes too
    pc.forget_events();
    clear_screen();
    // Comparing the whole list also rules out a second call and a port write.
    EXPECT_EQ(pc.events(), std::vector<std::string>{"zero 0000 4000"});
    EXPECT_TRUE(std::all_of(page, page + machine::Card::page_size, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(test_pixel(719, 347), 0);
    EXPECT_EQ(pc.card().mode_control(), 0xAA) << "no port is written";
}

TEST(TextMode, SetsBiosModeSevenAndHomesTheCursor)
{
    test_support::TracedMachine pc;
    graphics_mode();
    // Moves the cursor off the origin, so that finding it at 0, 0 afterwards shows that text_mode
    // put it there.
    set_cursor(5, 7);
    pc.forget_events();
    text_mode();
    // Function 00 sets mode 07; function 02 then takes page, row and column.
    EXPECT_EQ(pc.events(), (std::vector<std::string>{"int10 00 07", "int10 02 00 00 00"}));

    const auto& card = pc.card();
    constexpr std::uint8_t text_table[16] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19,
                                             0x02, 0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00};
    for (int reg = 0; reg < 16; ++reg) EXPECT_EQ(card.crtc(reg), text_table[reg]) << "R" << reg;
    EXPECT_EQ(card.mode_control(), 0x29);
    EXPECT_EQ(card.config_switch(), 0x03) << "the BIOS leaves the configuration switch alone";
    const std::uint8_t* text = card.memory();
    // 2048 character and attribute pairs are 4096 bytes, 48 pairs more than the 80 x 25 screen
    // shows. The assertions stop at the first bad pair instead of reporting thousands.
    for (int word = 0; word < 2048; ++word) {
        ASSERT_EQ(text[2 * word], 0x20) << word;
        ASSERT_EQ(text[2 * word + 1], 0x07) << word;
    }
    EXPECT_EQ(pc.pc().bios().video_mode(), 0x07);
    EXPECT_EQ(pc.pc().bios().cursor(0), (machine::Bios::Cursor{0, 0}));
}

TEST(SetCursor, PassesOnlyTheLowBytes)
{
    test_support::TracedMachine pc;
    // 256 is 100h and 300 is 12Ch, so the row goes out as 00 and the column as 2C.
    set_cursor(256, 300);
    set_cursor(24, 79);
    EXPECT_EQ(pc.events(), (std::vector<std::string>{"int10 02 00 00 2c", "int10 02 00 18 4f"}));
    // The second call's values fit in a byte, so they arrive unchanged and replace the first
    // position.
    EXPECT_EQ(pc.pc().bios().cursor(0), (machine::Bios::Cursor{24, 79}));
}

}  // namespace
