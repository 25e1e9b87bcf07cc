// The emulated card: the configuration switch gates graphics, page 1 and its
// mapping; addresses past page 1 reach nothing; the sync and the picture
// follow from the CRT controller's registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/modes.hpp"
#include "display/pixels.hpp"
#include "machine/machine.hpp"
#include "seam/pc.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/reference.hpp"

namespace {


// The CRT controller is reached through two ports: the index port selects a register, and the data
// port then writes to it. The index must go first, or the value lands in whichever register was
// selected last.
void write_register(int reg, std::uint8_t value)
{
    pc::port_write(card_port::crtc_index, static_cast<std::uint8_t>(reg));
    pc::port_write(card_port::crtc_data, value);
}

TEST(ConfigurationSwitch, GatesGraphicsPageOneAndItsMapping)
{
    struct Gate { std::uint8_t config; bool graphics, page1; };
    for (const Gate g : {Gate{0x00, false, false}, Gate{0x01, true, false}, Gate{0x02, false, true},
                         Gate{0x03, true, true}}) {
        SCOPED_TRACE(testing::Message() << "switch " << int(g.config));
        test_support::TracedMachine pc;
        pc::port_write(card_port::config_switch, g.config);
        // The same mode byte, asking for graphics and page 1 together, follows every switch
        // setting, so the results can differ only through the switch.
        pc::port_write(card_port::mode_control, 0xAA);
        EXPECT_EQ(pc.card().graphics(), g.graphics);
        EXPECT_EQ(pc.card().showing_page1(), g.page1);
        // B800h answers only when page 1 is allowed: else writes vanish and reads float high.
        pc::or_page1(0x0123, 0x10);
        // Page 1 is the second 8000h bytes of the card's memory. Looking there directly tells a
        // lost write from one that merely cannot be read back.
        EXPECT_EQ(pc.card().memory()[0x8000 + 0x0123], g.page1 ? 0x10 : 0x00);
        // This byte was never written, so a mapped page gives 0, while a floating bus reads FFh
        // and leaves just the mask, 04h.
        EXPECT_EQ(pc::test_page1(0x0124, 0x04), g.page1 ? 0x00 : 0x04);
    }
}

TEST(PageOne, OffsetsPastItWriteNothingAndReadAllOnes)
{
    test_support::TracedMachine pc;
    graphics_mode();
    // The copy takes in both pages, so a stray write that wrapped round into either one would
    // show.
    const std::vector<std::uint8_t> before(pc.card().memory(), pc.card().memory() + machine::Card::memory_size);
    for (const std::uint16_t offset : {0x8000, 0x9ABC, 0xFFFF}) {
        pc::or_page1(offset, 0xFF);
        pc::and_not_page1(offset, 0xFF);
        EXPECT_EQ(pc::test_page1(offset, 0x81), 0x81) << offset;
    }
    set_pixel(0, -1);  // an offset of 57,254 or more
    // The offset lies past page 1, where reads give all ones, so a pixel off the screen tests as
    // lit.
    EXPECT_EQ(test_pixel(0, -1), -1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), pc.card().memory()));
    // Page 1 itself still reads back what was written, video on or off.
    pc::port_write(card_port::mode_control, 0xA2);
    set_pixel(719, 347);
    EXPECT_EQ(test_pixel(719, 347), -1);
}

TEST(CardTiming, FollowsTheGraphicsTable)
{
    test_support::TracedMachine pc;
    graphics_mode();
    const auto timing = pc.card().frame_timing();
    EXPECT_EQ(timing.length, 864u * 370u);
    EXPECT_NEAR(double(pc.card().dot_clock().hz()) / double(timing.length), 50.05, 0.005);
    EXPECT_EQ(timing.vsync_start, 348u * 864u);  // R7 x (R9 + 1) scan lines
    EXPECT_EQ(timing.vsync_end, 364u * 864u);    // 16 scan lines of sync

    write_register(7, 40);
    // R9 holds the scan lines of a row less one, so rows grow from 4 lines to 8. The total goes
    // from 92 x 4 + 2 = 370 lines to 92 x 8 + 2 = 738; the 2 extra lines do not scale.
    write_register(9, 7);
    const auto moved = pc.card().frame_timing();
    EXPECT_EQ(moved.vsync_start, 40u * 8u * 864u);
    EXPECT_EQ(moved.length, 864u * (92u * 8u + 2u));
}

TEST(StatusPort, BitSevenRisesOnceAFrameForSixteenScanLines)
{
    test_support::TracedMachine pc;
    graphics_mode();
    std::vector<std::uint64_t> rises, falls;
    bool high = (pc::port_read(card_port::status) & card_port::vertical_sync) != 0;
    // Four falls guarantee three rises even if polling begins inside a sync, whose rise goes
    // unseen.
    while (falls.size() < 4) {
        const bool now = (pc::port_read(card_port::status) & card_port::vertical_sync) != 0;
        if (now && !high) rises.push_back(pc.pc().now_dots());
        if (!now && high) falls.push_back(pc.pc().now_dots());
        high = now;
    }
    // About 100.6 dots. Each edge is noticed up to one read late, so the distance between two
    // edges can be off by that much either way.
    const double read_dots = 30.0 * 16e6 * 3 / 14318180;  // one status read at 4.77 MHz
    ASSERT_GE(rises.size(), 3u);
    for (std::size_t i = 1; i < rises.size(); ++i)
        EXPECT_NEAR(double(rises[i] - rises[i - 1]), 864.0 * 370, read_dots);
    // A fall that comes before the first rise ends a sync already under way, so it is skipped to
    // pair rises[0] with its own fall.
    const std::size_t first_fall = falls.front() < rises.front() ? 1 : 0;
    EXPECT_NEAR(double(falls[first_fall] - rises[0]), 16.0 * 864, read_dots);
}

TEST(ScanOut, ShowsPageOneAsTheRegistersLayItOut)
{
    test_support::TracedMachine pc;
    graphics_mode();
    // The rows 0, 173, 6 and 347 leave 0, 1, 2 and 3 when divided by 4, so each scan line of a
    // character row is tried, along with two opposite corners.
    const test_support::Point pixels[] = {{0, 0}, {719, 347}, {100, 173}, {9, 6}};
    for (const auto& p : pixels) set_pixel(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y));
    machine::Picture picture;
    pc.card().scan_out(picture, 0);
    ASSERT_EQ(picture.width, 720);
    ASSERT_EQ(picture.height, 348);
    std::size_t lit = 0;
    for (int y = 0; y < 348; ++y)
        for (int x = 0; x < 720; ++x) lit += picture.lit(x, y);
    // With the count equal to the pixels set, and each of those found lit below, no other dot can
    // be lit.
    EXPECT_EQ(lit, std::size(pixels));
    for (const auto& p : pixels) EXPECT_TRUE(picture.lit(p.x, p.y)) << p.x << "," << p.y;

    // A start address of one row (45 words) shows everything four scan lines higher.
    write_register(13, 45);
    pc.card().scan_out(picture, 0);
    EXPECT_TRUE(picture.lit(100, 169));
    EXPECT_TRUE(picture.lit(9, 2));
    EXPECT_FALSE(picture.lit(0, 0));
    write_register(13, 0);

    // AAh without bit 3. The pixels remain in memory, so the empty picture comes from the video
    // bit alone.
    pc::port_write(card_port::mode_control, 0xA2);  // video off
    pc.card().scan_out(picture, 0);
    EXPECT_TRUE(std::all_of(picture.bits.begin(), picture.bits.end(), [](std::uint8_t b) { return b == 0; }));

    text_mode();
    pc.card().scan_out(picture, 0);
    EXPECT_EQ(picture.width, 720);
    EXPECT_EQ(picture.height, 350);
}

// What every front end relies on: a frame's picture is the card's scan-out at
// its end, and its changed rows are exactly those that differ from the frame
// before, whether the picture was brought up to date in place (graphics in
// one layout) or scanned out afresh (a new layout, a page, video off, text).
class ScanChecker : public machine::FrameObserver {
public:
    explicit ScanChecker(machine::Card& card) : card_(card) {}
    bool wants_picture(std::uint64_t, bool) const override { return wanted; }
    void on_frame(const machine::Frame& frame) override
    {
        ++frames;
        if (!frame.scanned) return;
        machine::Picture scanned;
        card_.scan_out(scanned, frame.number);
        EXPECT_EQ(frame.picture, scanned) << "frame " << frame.number;
        const bool same_size = last_.width == scanned.width && last_.height == scanned.height;
        for (int y = 0; y < scanned.height; ++y) {
            const auto at = static_cast<std::ptrdiff_t>(y * scanned.stride);
            const auto row_differs = [&](const std::vector<std::uint8_t>& now, const std::vector<std::uint8_t>& before) {
                return !std::equal(now.begin() + at, now.begin() + at + scanned.stride, before.begin() + at);
            };
            const bool differs =
                !same_size || row_differs(scanned.bits, last_.bits) || row_differs(scanned.intense, last_.intense);
            EXPECT_EQ(frame.row_changed(y), differs) << "frame " << frame.number << ", row " << y;
        }
        last_ = scanned;
    }
    bool wanted = true;
    int frames = 0;

private:
    machine::Card& card_;
    machine::Picture last_;
};

TEST(ScanOut, AFramesChangedRowsAreExactlyThoseThatDiffer)
{
    test_support::TracedMachine pc;
    ScanChecker checker(pc.card());
    pc.pc().add_frame_observer(&checker);
    const auto next_frame = [&] {
        const int before = checker.frames;
        while (checker.frames == before) pc::detail::advance(1'000);
    };
    graphics_mode();
    next_frame();
    for (int k = 0; k < 40; ++k) {
        set_pixel(static_cast<std::int16_t>(k * 17 % 720), static_cast<std::int16_t>(k * 29 % 348));
        if (k % 3 == 0) clear_pixel(static_cast<std::int16_t>(k * 5 % 720), static_cast<std::int16_t>(k * 29 % 348));
        if (k == 10) write_register(13, 45);  // the start address: a new layout
        if (k == 14) pc::port_write(card_port::mode_control, 0x2A);  // page 0 shown
        if (k == 18) pc::port_write(card_port::mode_control, 0xA2);  // video off
        if (k == 20) pc::port_write(card_port::mode_control, 0xAA);  // page 1 again
        if (k == 24) checker.wanted = false;  // frames nobody looks at, and the first looked at after them
        if (k == 27) checker.wanted = true;
        if (k == 30) write_register(12, 4050 >> 8), write_register(13, 4050 & 0xFF);  // the top line wraps in its bank
        if (k == 32) pc.card().memory()[0x8000 + 8150] = 0x5A;
        if (k == 33) pc.card().memory()[0x8000 + 3] = 0xA5;  // past the wrap
        if (k == 36) write_register(12, 0), write_register(13, 0);
        next_frame();
    }
    // Text with intense cells in a picture of the graphics size, then
    // graphics at once, with no frame of video off between.
    text_mode();
    write_register(6, 29);
    write_register(9, 11);
    std::fill_n(pc.card().memory(), 2 * 80 * 29, std::uint8_t{0x0F});
    next_frame();
    write_register(1, 45);
    write_register(6, 87);
    write_register(9, 3);
    pc::port_write(card_port::mode_control, 0xAA);
    set_pixel(1, 1);
    next_frame();
    next_frame();
    pc.pc().remove_frame_observer(&checker);
}

}  // namespace
