#pragma once
// The card's picture on the page's canvas, the keys typed on the page, and
// its bar of controls: pause, speed, phosphor (fullscreen and screenshots
// are the browser's own, in site/page.js).
//
// The page runs on the program's one thread: it has its turn while the
// machine waits for the wall clock, and, in a fast run, whenever a picture
// is due. Once the program has returned the canvas holds its last frame, in
// whichever phosphor the bar chooses, for as long as the page is open.
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frontends/common/changed_rows.hpp"
#include "frontends/common/frame_at_moment.hpp"
#include "frontends/common/frame_pacer.hpp"
#include "frontends/common/front_end.hpp"
#include "frontends/common/phosphor.hpp"
#include "frontends/common/picture_texels.hpp"
#include "frontends/common/run_session.hpp"
#include "frontends/common/run_status.hpp"
#include "frontends/common/write_glow.hpp"
#include "machine/machine.hpp"

namespace frontends {

// What the page has sent since it was last asked, as site/page.js numbers it.
enum class PageEvent {
    none, key_down, key_up, pause, speed, phosphor, keep_frame_at,
    seek, step_frames, step_seconds, seek_latest, press, banks,
};

class PageDisplay : public FrontEnd {
public:
    explicit PageDisplay(Colour phosphor);

    void on_frame(const machine::Frame& frame) override;
    bool wants_picture(std::uint64_t end_dots, bool video_enabled) const override;
    void take_input(RunSession& session) override;
    void wait_for_input() override;
    void show_status(const RunStatus& status) override;
    FinalScreen final_screen() const override { return FinalScreen::while_open; }

private:
    // A frame the page asked to keep: the one showing at a moment.
    struct KeptFrame {
        FrameAtMoment moment;
        machine::Picture picture;
        bool kept = false;  // `picture` holds a frame
        bool done = false;  // a frame ended after the moment: handed to the page
    };

    void present();
    void announce();
    // Where the run stands on its timeline, and the address that reopens it.
    void announce_moment(const RunSession& session);
    // The card's memory as it lies, on the page's second canvas.
    void show_banks(std::span<const std::uint8_t> memory);
    // The card's registers and beam now, for the page's script interface.
    void announce_panel(const RunSession& session);
    std::string address_of(const RunSession::Reopening& at) const;

public:
    // Opens the page afresh at the moment `at`; does not return.
    [[noreturn]] void reopen(const RunSession::Reopening& at) const;

private:

    Colour phosphor_;
    machine::Picture picture_;  // the card's picture last finished
    std::uint64_t frame_number_ = 0;
    machine::Picture banks_;  // the card's memory as it lies, while the page shows it
    std::vector<std::uint32_t> bank_texels_;
    bool banks_shown_ = false;
    WriteGlow write_glow_;  // where the writes land, over the banks while they show
    std::vector<std::uint32_t> texels_;
    TexelExpander expander_{canvas_rgba};
    FramePacer pacer_;
    std::vector<KeptFrame> kept_;
    RunStatus status_;  // as the session last told it; the bar numbers its speeds as SpeedStep does
    bool stale_ = false;  // the canvas does not show `picture_` yet
    ChangedRows changed_;       // the rows of `picture_` changed since the canvas was drawn
    bool redraw_all_ = true;    // every row, after a change of size or colour
    std::string announced_;  // what the page was last told
    std::string moment_announced_;
    const RunSession* session_ = nullptr;  // known from the first asking for input
};

}  // namespace frontends
