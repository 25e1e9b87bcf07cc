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
#include <string>
#include <vector>

#include "frontends/common/frame_pacer.hpp"
#include "frontends/common/front_end.hpp"
#include "frontends/common/phosphor.hpp"
#include "frontends/common/run_status.hpp"
#include "frontends/window/picture_texels.hpp"
#include "machine/machine.hpp"

namespace frontends {

// What the page has sent since it was last asked, as site/page.js numbers it.
enum class PageEvent { none, key_down, key_up, pause, speed, phosphor, keep_frame_at };

class PageDisplay : public FrontEnd {
public:
    PageDisplay(machine::Machine& pc, Colour phosphor, bool start_paused);

    void on_frame(const machine::Frame& frame) override;
    void deliver_keys(machine::Keyboard& keyboard) override;
    void program_ended() override;
    bool showing_end() const override { return ended_; }

private:
    // A frame the page asked to keep: the one showing at `at_dots`.
    struct KeptFrame {
        std::uint64_t at_dots;
        machine::Picture picture;
        bool kept = false;  // `picture` holds a frame
        bool done = false;  // a frame ended after `at_dots`: handed to the page
    };

    void take_events(machine::Keyboard& keyboard);
    void set_speed(SpeedStep speed);
    void present();
    void announce();

    machine::Machine& pc_;
    Colour phosphor_;
    machine::Picture picture_;  // the card's picture last finished
    std::vector<std::uint32_t> texels_;
    TexelExpander expander_{canvas_rgba};
    FramePacer pacer_;
    std::vector<KeptFrame> kept_;
    SpeedStep speed_;  // as the bar numbers its speeds too
    bool paused_;
    bool key_seen_ = false;
    bool ended_ = false;
    bool stale_ = false;  // the canvas does not show `picture_` yet
    std::string announced_;  // what the page was last told
};

}  // namespace frontends
