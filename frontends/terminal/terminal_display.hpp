#pragma once
// The card's picture in a text terminal, drawn in braille with ncursesw, and
// the keys typed there. The terminal is given back as it was on every way
// out: the end of the run, SIGINT, SIGTERM, SIGHUP, SIGQUIT, and a crash.
#include <memory>
#include <optional>
#include <vector>

#include "frontends/common/error_or.hpp"
#include "frontends/common/frame_pacer.hpp"
#include "frontends/common/front_end.hpp"
#include "frontends/common/phosphor.hpp"
#include "frontends/terminal/braille_raster.hpp"

struct screen;  // curses' own, kept out of this header with its macros

namespace frontends {

class TerminalDisplay : public FrontEnd {
public:
    // Takes over the terminal; an error when standard input and output are
    // not both a terminal or curses cannot start.
    static ErrorOr<std::unique_ptr<TerminalDisplay>> open(Colour phosphor);
    ~TerminalDisplay() override;

    void on_frame(const machine::Frame& frame) override;
    void deliver_keys(machine::Keyboard& keyboard) override;

private:
    TerminalDisplay(::screen* terminal, Colour phosphor);
    void lay_out(const machine::Picture& picture);
    void draw(const machine::Picture& picture);

    ::screen* terminal_;
    Colour phosphor_;
    BrailleRaster raster_;
    std::vector<std::uint8_t> drawn_;  // the cells on screen; empty after a resize
    int left_ = 0, top_ = 0;
    int laid_out_width_ = 0, laid_out_height_ = 0;
    bool resized_ = true;
    FramePacer pacer_;
};

// The keystroke for a key that curses reports as a key code (function and
// cursor keys, Backspace, Enter), or nullopt for keys the PC has no keystroke for.
std::optional<machine::Keystroke> keystroke_for_terminal_key(int key_code);

}  // namespace frontends
