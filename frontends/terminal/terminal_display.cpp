#include "frontends/terminal/terminal_display.hpp"

#include <clocale>
#include <cstring>
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "frontends/common/card_panel_text.hpp"
#include "frontends/common/interruption.hpp"
#include "frontends/common/run_session.hpp"
#include "frontends/terminal/code_page_437.hpp"

namespace frontends {

namespace {

constexpr short phosphor_pair = 1;
// The glow's pairs after it: each kind of write at three strengths, the strongest last.
constexpr short first_glow_pair = 2;
constexpr int glow_strengths = 3;
constexpr machine::WriteKind write_kinds[] = {machine::WriteKind::set_bits, machine::WriteKind::clear_bits,
                                              machine::WriteKind::zero};
constexpr int status_rows = 1;
constexpr int escape_delay_ms = 25;  // long enough for a cursor key's sequence, short for Esc itself

// Saved for the handler of a signal that ends the program (a crash,
// SIGUSR1, SIGALRM...), which may only use async-signal-safe calls.
struct termios saved_settings;
bool settings_saved = false;

extern "C" void restore_terminal()
{
    // Leave the alternate screen, show the cursor, reset attributes.
    static const char reset[] = "\033[0m\033[?25h\033[?1049l\r\n";
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, reset, sizeof reset - 1);
    if (settings_saved) tcsetattr(STDOUT_FILENO, TCSADRAIN, &saved_settings);
}

// The terminal colour nearest the phosphor: the 6 x 6 x 6 cube of 256-colour
// terminals, else one of the eight basic colours.
short terminal_colour(Colour colour)
{
    if (COLORS >= 256) {
        const auto level = [](std::uint8_t value) { return (value * 5 + 127) / 255; };
        return static_cast<short>(16 + 36 * level(colour.red) + 6 * level(colour.green) + level(colour.blue));
    }
    const auto on = [](std::uint8_t value) { return value >= 0x80 ? 1 : 0; };
    const int index = on(colour.red) | on(colour.green) << 1 | on(colour.blue) << 2;
    return static_cast<short>(index == 0 ? COLOR_WHITE : index);  // curses numbers them red 1, green 2, blue 4
}

// One character in a cell of the terminal, in the phosphor's colour or the pair given.
void put_character(int row, int column, char32_t character, attr_t attributes, short pair = phosphor_pair)
{
    const wchar_t text[] = {static_cast<wchar_t>(character), L'\0'};
    cchar_t cell;
    setcchar(&cell, text, attributes, has_colors() ? pair : 0, nullptr);
    mvadd_wch(row, column, &cell);
}

}  // namespace

std::optional<HostAction> terminal_host_action(int key_code)
{
    switch (key_code) {
    case KEY_LEFT: return HostAction::frame_back;
    case KEY_RIGHT: return HostAction::frame_on;
    case KEY_DOWN: return HostAction::second_back;
    case KEY_UP: return HostAction::second_on;
    case KEY_NPAGE: return HostAction::ten_seconds_back;
    case KEY_PPAGE: return HostAction::ten_seconds_on;
    // Home and End, and what terminals that send VT220 Find and Select for them give.
    case KEY_HOME:
    case KEY_FIND: return HostAction::to_start;
    case KEY_END:
    case KEY_SELECT: return HostAction::to_latest;
    default: break;
    }
    if (key_code == KEY_F(12)) return HostAction::pause;
    if (key_code == KEY_F(11)) return HostAction::next_view;
    return std::nullopt;
}

std::optional<machine::Keystroke> keystroke_for_terminal_key(int key_code)
{
    namespace scan = machine::scan;
    if (key_code >= KEY_F(1) && key_code <= KEY_F(10))
        return machine::Keystroke{static_cast<std::uint8_t>(scan::f1 + key_code - KEY_F(1)), 0};
    switch (key_code) {
    case KEY_BACKSPACE: return machine::Keystroke{scan::backspace, '\b'};
    case KEY_ENTER: return machine::Keystroke{scan::enter, '\r'};
    case KEY_IC: return machine::Keystroke{scan::insert, 0};
    case KEY_DC: return machine::Keystroke{scan::del, 0};
    case KEY_BTAB: return machine::Keystroke{scan::tab, 0};
    default: return std::nullopt;
    }
}

TerminalLook terminal_look_of(std::uint8_t attribute, bool blink_enabled, bool blink_shown)
{
    const machine::CellLook cell = machine::look_of(attribute, blink_enabled);
    if (cell.foreground == machine::Level::off && cell.background == machine::Level::off) return {};  // blank
    TerminalLook look;
    // A lit background is reverse video; the terminal has no intense background for F0h.
    look.reverse = cell.background != machine::Level::off;
    // In the off phase a blinking cell's foreground, glyph and underline, turns background.
    look.glyph_shown = !(cell.blinks && !blink_shown);
    if (!look.glyph_shown) return look;
    look.bold = cell.foreground == machine::Level::intense;
    look.underline = cell.underline;
    return look;
}

std::string standard_streams_not_a_terminal()
{
    const bool input = isatty(STDIN_FILENO) != 0, output = isatty(STDOUT_FILENO) != 0;
    if (input && output) return "";
    if (!input && !output) return "neither standard input nor standard output is a terminal";
    return input ? "standard output is not a terminal" : "standard input is not a terminal";
}

ErrorOr<std::unique_ptr<TerminalDisplay>> TerminalDisplay::open(Colour phosphor)
{
    if (std::string why = standard_streams_not_a_terminal(); !why.empty()) return Error(why);
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0)
        return Error("the terminal type (TERM) does not allow drawing");
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_ALL, "C");
        return Error("the braille picture needs a UTF-8 locale (LANG=C.UTF-8, say)");
    }
    settings_saved = tcgetattr(STDOUT_FILENO, &saved_settings) == 0;
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) return Error(std::string("curses cannot drive the terminal type ") + term);
    return std::unique_ptr<TerminalDisplay>(new TerminalDisplay(screen, phosphor));
}

TerminalDisplay::TerminalDisplay(::screen* terminal, Colour phosphor) : terminal_(terminal), phosphor_(phosphor)
{
    // On a stack of its own (frontends/common/interruption.hpp): after a stack overflow too.
    restore_on_ending_signal(restore_terminal);

    cbreak();
    noecho();
    nonl();
    nodelay(stdscr, TRUE);
    keypad(stdscr, TRUE);
    set_escdelay(escape_delay_ms);
    curs_set(0);
    if (has_colors()) {
        start_color();
        init_pair(phosphor_pair, terminal_colour(phosphor_), COLOR_BLACK);
        bkgd(COLOR_PAIR(phosphor_pair));
        glow_colours_ = COLORS >= 256 && COLOR_PAIRS > first_glow_pair + 3 * glow_strengths;
        const Colour lit = level_colour(phosphor_, machine::Level::normal);
        for (int kind = 0; glow_colours_ && kind < 3; ++kind)
            for (int level = 0; level < glow_strengths; ++level) {
                const ByteGlow glow{write_kinds[kind], (level + 1.0) / glow_strengths};
                init_pair(static_cast<short>(first_glow_pair + kind * glow_strengths + level),
                          terminal_colour(glowing_dot(lit, true, glow)), COLOR_BLACK);
            }
    }
}

TerminalDisplay::~TerminalDisplay()
{
    // A terminal without an alternate screen keeps what was drawn: clear it,
    // so that what is printed next does not land over the picture.
    const char* alternate_screen = tigetstr(const_cast<char*>("smcup"));
    if (alternate_screen == nullptr || alternate_screen == reinterpret_cast<char*>(-1)) {
        erase();
        refresh();
    }
    endwin();
    delscreen(terminal_);
    restore_on_ending_signal(nullptr);
}

bool TerminalDisplay::needs_layout(bool text, int width, int height) const
{
    return resized_ || text != laid_out_text_ || width != laid_out_width_ || height != laid_out_height_;
}

void TerminalDisplay::start_layout(bool text, int width, int height, bool status_line)
{
    laid_out_text_ = text;
    laid_out_width_ = width;
    laid_out_height_ = height;
    picture_drawn_ = false;
    drawn_text_.clear();
    if (cursor_row_ >= 0) curs_set(0);
    cursor_row_ = cursor_column_ = -1;
    erase();
    status_shown_ = status_line;
    if (status_line) draw_status();
    resized_ = false;
}

void TerminalDisplay::draw_status()
{
    move(LINES - 1, 0);
    clrtoeol();
    mvaddnstr(LINES - 1, 0, terminal_status(status_).c_str(), COLS);
    if (cursor_row_ >= 0) move(top_ + cursor_row_, left_ + cursor_column_);
}

int TerminalDisplay::panel_room() const
{
    // Under the picture when the picture keeps at least as many rows.
    const int lines = static_cast<int>(panel_lines_.size());
    return lines > 0 && LINES - status_rows >= 2 * lines ? lines : 0;
}

void TerminalDisplay::lay_out(const machine::Picture& picture)
{
    panel_rows_ = panel_room();
    const int rows = LINES - status_rows - panel_rows_;
    // The banks are memory, not a screen: their dots are square.
    if (view_.view() == RecordingView::card) raster_.fit(COLS, rows, picture.width, picture.height);
    else raster_.fit(COLS, rows, picture.width, picture.height, picture.width, picture.height);
    left_ = std::max(0, (COLS - raster_.columns()) / 2);
    top_ = std::max(0, (rows - raster_.rows()) / 2);
    start_layout(false, picture.width, picture.height, true);
    if (panel_rows_ > 0) draw_panel();
}

void TerminalDisplay::lay_out(const machine::TextScreen& text)
{
    // The status line gives way when the text needs the terminal's last row.
    const bool status_line = LINES - status_rows >= text.rows;
    panel_rows_ = status_line && LINES - status_rows - panel_room() >= text.rows ? panel_room() : 0;
    const int rows = (status_line ? LINES - status_rows : LINES) - panel_rows_;
    text_columns_shown_ = std::min(text.columns, COLS);
    text_rows_shown_ = std::min(text.rows, rows);
    left_ = std::max(0, (COLS - text.columns) / 2);
    top_ = std::max(0, (rows - text.rows) / 2);
    start_layout(true, text.columns, text.rows, status_line);
    if (panel_rows_ > 0) draw_panel();
}

void TerminalDisplay::draw_panel()
{
    const int first = LINES - status_rows - panel_rows_;
    for (int row = 0; row < panel_rows_; ++row) {
        move(first + row, 0);
        clrtoeol();
        mvaddnstr(first + row, 0, panel_lines_[static_cast<std::size_t>(row)].c_str(), COLS);
    }
    if (cursor_row_ >= 0) move(top_ + cursor_row_, left_ + cursor_column_);
}

void TerminalDisplay::on_frame(const machine::Frame& frame)
{
    changed_.add(frame);
    const bool viewed = view_.view() != RecordingView::card;
    if (viewed) write_glow_.reach(frame.clock.seconds(frame.end_dots));
    // A paused run's frames are the steps through it, each one shown.
    if (!pacer_.due() && !status_.paused) return;
    last_picture_ = frame.picture;
    last_text_.reset();
    if (frame.text != nullptr) last_text_ = *frame.text;
    if (viewed && !frame.memory.empty()) draw(view_.picture_of(frame), true);
    else if (frame.text != nullptr) draw(*frame.text);
    else draw(frame.picture);
}

void TerminalDisplay::draw(const machine::Picture& picture, bool whole)
{
    if (needs_layout(false, picture.width, picture.height)) lay_out(picture);
    if (whole) picture_drawn_ = false;
    if (picture_drawn_ && !changed_.any()) return;
    // The rows of cells that show picture rows changed since the last drawing.
    std::vector<bool> redrawn(static_cast<std::size_t>(raster_.rows()), !picture_drawn_);
    for (int y = 0; picture_drawn_ && y < picture.height; ++y)
        if (changed_.row(y)) redrawn[static_cast<std::size_t>(raster_.cell_row_of(y))] = true;
    const std::vector<std::uint8_t>& cells = raster_.render(picture);
    const std::vector<short> glows = glow_pairs();
    for (int row = 0; row < raster_.rows(); ++row) {
        if (!redrawn[static_cast<std::size_t>(row)]) continue;
        for (int column = 0; column < raster_.columns(); ++column) {
            const std::size_t index = static_cast<std::size_t>(row * raster_.columns() + column);
            const short pair = glows.empty() || glows[index] == 0 ? phosphor_pair : glows[index];
            put_character(top_ + row, left_ + column, braille_blank + cells[index], A_NORMAL, pair);
        }
    }
    picture_drawn_ = true;
    changed_.clear();
    refresh();
}

std::vector<short> TerminalDisplay::glow_pairs() const
{
    if (view_.view() == RecordingView::card || !glow_colours_ || write_glow_.glowing().empty()) return {};
    std::vector<short> pairs(static_cast<std::size_t>(raster_.columns() * raster_.rows()), 0);
    std::vector<double> strongest(pairs.size(), 0);
    const int banks_left = view_.view() == RecordingView::both ? both_view_picture_width : 0;
    for (const std::uint32_t address : write_glow_.glowing()) {
        const std::optional<ByteGlow> glow = write_glow_.glow_of(address);
        if (!glow) continue;
        const machine::BankViewPlace place = machine::bank_view_place(address);
        const int level = std::min(glow_strengths - 1, static_cast<int>(glow->strength * glow_strengths));
        const auto kind = static_cast<int>(std::find(std::begin(write_kinds), std::end(write_kinds), glow->kind) -
                                           std::begin(write_kinds));
        const int row = raster_.cell_row_of(place.y);
        for (int x = banks_left + place.x; x < banks_left + place.x + 8; ++x) {
            const auto index = static_cast<std::size_t>(row * raster_.columns() + raster_.cell_column_of(x));
            if (glow->strength <= strongest[index]) continue;
            strongest[index] = glow->strength;
            pairs[index] = static_cast<short>(first_glow_pair + kind * glow_strengths + level);
        }
    }
    return pairs;
}

void TerminalDisplay::draw(const machine::TextScreen& text)
{
    if (needs_layout(true, text.columns, text.rows)) lay_out(text);
    const bool all = drawn_text_.size() != text.cells.size();
    if (all) drawn_text_.resize(text.cells.size());
    bool changed = all;
    for (int row = 0; row < text_rows_shown_; ++row) {
        for (int column = 0; column < text_columns_shown_; ++column) {
            const machine::TextCell& source = text.cell(row, column);
            const TerminalLook look = terminal_look_of(source.attribute, text.blink_enabled, text.blink_shown);
            const ShownCell shown{look.glyph_shown ? unicode_of_code_page_437(source.character) : U' ', look};
            ShownCell& drawn = drawn_text_[static_cast<std::size_t>(row * text.columns + column)];
            if (!all && drawn == shown) continue;
            drawn = shown;
            changed = true;
            const attr_t attributes = (look.bold ? A_BOLD : A_NORMAL) | (look.underline ? A_UNDERLINE : A_NORMAL) |
                                      (look.reverse ? A_REVERSE : A_NORMAL);
            put_character(top_ + row, left_ + column, shown.glyph, attributes);
        }
    }
    if (place_cursor(text) || changed) refresh();
}

// The card's cursor as the terminal's own, which the terminal draws over the
// cell without hiding it; it follows the card's blinking.
bool TerminalDisplay::place_cursor(const machine::TextScreen& text)
{
    const bool fits = text.cursor_row >= 0 && text.cursor_row < text_rows_shown_ && text.cursor_column >= 0 &&
                      text.cursor_column < text_columns_shown_;
    const int row = fits ? text.cursor_row : -1, column = fits ? text.cursor_column : -1;
    const bool moved = row != cursor_row_ || column != cursor_column_;
    if (fits) move(top_ + row, left_ + column);
    if ((row >= 0) != (cursor_row_ >= 0)) curs_set(fits ? 1 : 0);
    cursor_row_ = row;
    cursor_column_ = column;
    return moved;
}

void TerminalDisplay::take_input(RunSession& session)
{
    wint_t key = 0;
    for (int kind; (kind = get_wch(&key)) != ERR;) {
        std::optional<machine::Keystroke> keystroke;
        if (kind == KEY_CODE_YES) {
            if (key == KEY_RESIZE) {
                resized_ = true;
            } else if (const auto action = terminal_host_action(static_cast<int>(key))) {
                if (*action == HostAction::pause) session.toggle_pause();
                else if (*action == HostAction::next_view) next_view(session);
                else move_on_timeline(*action, session);
                continue;
            } else {
                keystroke = keystroke_for_terminal_key(static_cast<int>(key));
            }
        } else {
            keystroke = machine::keystroke_for_character(static_cast<char32_t>(key));
        }
        if (keystroke) session.type(*keystroke);
    }
    // The panel: live while running, as often as a picture at most; still while paused.
    if (status_.paused || panel_pacer_.due()) {
        std::vector<std::string> lines = card_panel_lines(session.card_panel());
        if (lines != panel_lines_) {
            const bool room_before = panel_room() > 0;
            panel_lines_ = std::move(lines);
            if (panel_room() > 0 && !room_before) resized_ = true;  // laid out again with room for it
            else if (panel_rows_ > 0) {
                draw_panel();
                refresh();
            }
        }
    }
}

void TerminalDisplay::next_view(RunSession& session)
{
    const RecordingView next = frontends::next_view(view_.view());
    view_ = ViewDrawer(next);
    write_glow_.clear();
    // The writes are watched only while they show: the card's picture alone costs nothing more.
    session.watch_writes(next == RecordingView::card ? nullptr : &write_glow_);
    resized_ = true;  // laid out afresh for the view's shape
    // At once, paused or not: the card's last frame, or its memory as it stands.
    if (next == RecordingView::card) {
        if (last_text_) draw(*last_text_);
        else if (!last_picture_.bits.empty()) draw(last_picture_, true);
        return;
    }
    if (!last_picture_.bits.empty()) draw(view_.picture_of(last_picture_, session.card_memory()), true);
}

// Until a key arrives, or in time to see a signal.
void TerminalDisplay::wait_for_input()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    poll(&input, 1, 100);
}

void TerminalDisplay::show_status(const RunStatus& status)
{
    const bool changed = terminal_status(status) != terminal_status(status_);
    status_ = status;
    if (changed && status_shown_) {
        draw_status();
        refresh();
    }
}

}  // namespace frontends
