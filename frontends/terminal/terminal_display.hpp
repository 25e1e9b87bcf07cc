#pragma once
// The card's picture in a text terminal, drawn in braille with ncursesw, or
// in text mode its characters as text, and the keys typed there. The terminal is given back as it was on every way
// out: the end of the run, SIGINT, SIGTERM, SIGHUP, SIGQUIT, a crash, and any
// other signal that ends the program (SIGUSR1, SIGALRM...).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/common/changed_rows.hpp"
#include "frontends/common/error_or.hpp"
#include "frontends/common/frame_pacer.hpp"
#include "frontends/common/front_end.hpp"
#include "frontends/common/host_keys.hpp"
#include "frontends/common/phosphor.hpp"
#include "frontends/common/write_glow.hpp"
#include "frontends/recording/recording_view.hpp"
#include "frontends/terminal/braille_raster.hpp"

struct screen;  // curses' own, kept out of this header with its macros

namespace frontends {

// How a text cell's attribute shows with what a terminal has: bold for the
// intense level, underline, reverse video.
struct TerminalLook {
    bool glyph_shown = false;  // else a space: a blank attribute, or blinking in its off phase
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool operator==(const TerminalLook&) const = default;
};

TerminalLook terminal_look_of(std::uint8_t attribute, bool blink_enabled, bool blink_shown);

// Which of standard input and output is not a terminal, said as a reason the
// terminal display cannot start; empty when both are.
std::string standard_streams_not_a_terminal();

class TerminalDisplay : public FrontEnd {
public:
    // Takes over the terminal; an error when standard input and output are
    // not both a terminal or curses cannot start.
    static ErrorOr<std::unique_ptr<TerminalDisplay>> open(Colour phosphor);
    ~TerminalDisplay() override;

    void on_frame(const machine::Frame& frame) override;
    void take_input(RunSession& session) override;
    void wait_for_input() override;
    void show_status(const RunStatus& status) override;

private:
    struct ShownCell {
        char32_t glyph;
        TerminalLook look;
        bool operator==(const ShownCell&) const = default;
    };

    TerminalDisplay(::screen* terminal, Colour phosphor);
    bool needs_layout(bool text, int width, int height) const;
    void start_layout(bool text, int width, int height, bool status_line);
    void lay_out(const machine::Picture& picture);
    void lay_out(const machine::TextScreen& text);
    // `whole`: every row anew, for a view whose changes nothing says.
    void draw(const machine::Picture& picture, bool whole = false);
    // The next of the picture, the banks and both; the writes watched while the banks show.
    void next_view(RunSession& session);
    // The rows under the picture that the card's panel takes, when the terminal has room.
    int panel_room() const;
    void draw_panel();
    // The strongest glow in each cell of the raster, as a colour pair; 0 where none.
    std::vector<short> glow_pairs() const;
    void draw(const machine::TextScreen& text);
    bool place_cursor(const machine::TextScreen& text);
    void draw_status();

    ::screen* terminal_;
    Colour phosphor_;
    BrailleRaster raster_;
    ChangedRows changed_;        // the picture's rows changed since it was last drawn
    bool picture_drawn_ = false;  // the braille cells on screen show the picture; false after a layout
    std::vector<ShownCell> drawn_text_;  // the text cells on screen; empty after a layout
    int left_ = 0, top_ = 0;
    int text_columns_shown_ = 0, text_rows_shown_ = 0;  // the text cells that fit the terminal
    bool laid_out_text_ = false;
    int laid_out_width_ = 0, laid_out_height_ = 0;  // the picture's pixels, or the text's cells
    bool resized_ = true;
    bool status_shown_ = false;  // the last row holds the status line
    RunStatus status_;           // as the session last told it
    int cursor_row_ = -1, cursor_column_ = -1;  // the terminal's cursor, shown there; -1 when hidden
    FramePacer pacer_;
    ViewDrawer view_{RecordingView::card};
    // The card's frame last drawn, for a view chosen while paused.
    machine::Picture last_picture_;
    std::optional<machine::TextScreen> last_text_;
    WriteGlow write_glow_;  // while the banks show
    bool glow_colours_ = false;  // the terminal has pairs enough for the glow's tints
    std::vector<std::string> panel_lines_;  // the card's panel, under the picture when there is room
    int panel_rows_ = 0;                    // the rows it takes in the layout
    FramePacer panel_pacer_;
};

// What a key that curses reports as a key code does for the host: the grey
// keys beside the keypad move through the run, F12 pauses, F11 changes the
// view (the picture, the banks, both); nullopt for the PC's.
std::optional<HostAction> terminal_host_action(int key_code);

// The keystroke for a key that curses reports as a key code (function and
// Insert, Delete, Backspace, Enter), or nullopt for keys the PC has no keystroke for.
std::optional<machine::Keystroke> keystroke_for_terminal_key(int key_code);

}  // namespace frontends
