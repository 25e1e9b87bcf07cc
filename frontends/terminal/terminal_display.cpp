#include "frontends/terminal/terminal_display.hpp"

#include <array>
#include <clocale>
#include <csignal>
#include <cstring>
#include <curses.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

namespace frontends {

namespace {

constexpr short phosphor_pair = 1;
constexpr int status_rows = 1;
constexpr int escape_delay_ms = 25;  // long enough for a cursor key's sequence, short for Esc itself
constexpr const char* status_text = " hgcdemo: any key ends the run after this cycle; Ctrl+C stops it at once";

// Saved for the crash handler, which may only use async-signal-safe calls.
struct termios saved_settings;
bool settings_saved = false;
constexpr int crash_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

extern "C" void restore_after_crash(int signal_number)
{
    // Leave the alternate screen, show the cursor, reset attributes.
    static const char reset[] = "\033[0m\033[?25h\033[?1049l\r\n";
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, reset, sizeof reset - 1);
    if (settings_saved) tcsetattr(STDOUT_FILENO, TCSADRAIN, &saved_settings);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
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

}  // namespace

std::optional<machine::Keystroke> keystroke_for_terminal_key(int key_code)
{
    namespace scan = machine::scan;
    if (key_code >= KEY_F(1) && key_code <= KEY_F(10))
        return machine::Keystroke{static_cast<std::uint8_t>(scan::f1 + key_code - KEY_F(1)), 0};
    switch (key_code) {
    case KEY_BACKSPACE: return machine::Keystroke{scan::backspace, '\b'};
    case KEY_ENTER: return machine::Keystroke{scan::enter, '\r'};
    case KEY_UP: return machine::Keystroke{scan::up, 0};
    case KEY_DOWN: return machine::Keystroke{scan::down, 0};
    case KEY_LEFT: return machine::Keystroke{scan::left, 0};
    case KEY_RIGHT: return machine::Keystroke{scan::right, 0};
    case KEY_HOME: return machine::Keystroke{scan::home, 0};
    case KEY_END: return machine::Keystroke{scan::end, 0};
    case KEY_PPAGE: return machine::Keystroke{scan::page_up, 0};
    case KEY_NPAGE: return machine::Keystroke{scan::page_down, 0};
    case KEY_IC: return machine::Keystroke{scan::insert, 0};
    case KEY_DC: return machine::Keystroke{scan::del, 0};
    case KEY_BTAB: return machine::Keystroke{scan::tab, 0};
    default: return std::nullopt;
    }
}

ErrorOr<std::unique_ptr<TerminalDisplay>> TerminalDisplay::open(Colour phosphor)
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return Error("standard input and output are not a terminal");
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
    // A stack of its own, so that the terminal is restored after a stack overflow too.
    static std::array<char, 64 * 1024> crash_stack;
    stack_t alternate{};
    alternate.ss_sp = crash_stack.data();
    alternate.ss_size = crash_stack.size();
    sigaltstack(&alternate, nullptr);
    struct sigaction action {};
    action.sa_handler = restore_after_crash;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : crash_signals) sigaction(signal_number, &action, nullptr);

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
    }
}

TerminalDisplay::~TerminalDisplay()
{
    endwin();
    delscreen(terminal_);
    for (const int signal_number : crash_signals) std::signal(signal_number, SIG_DFL);
}

void TerminalDisplay::lay_out(const machine::Picture& picture)
{
    raster_.fit(COLS, LINES - status_rows, picture.width, picture.height);
    left_ = std::max(0, (COLS - raster_.columns()) / 2);
    top_ = std::max(0, (LINES - status_rows - raster_.rows()) / 2);
    laid_out_width_ = picture.width;
    laid_out_height_ = picture.height;
    drawn_.clear();
    erase();
    mvaddnstr(LINES - 1, 0, status_text, COLS);
    resized_ = false;
}

void TerminalDisplay::on_frame(const machine::Frame& frame)
{
    if (!pacer_.due()) return;
    draw(frame.picture);
}

void TerminalDisplay::draw(const machine::Picture& picture)
{
    if (resized_ || picture.width != laid_out_width_ || picture.height != laid_out_height_) lay_out(picture);
    const std::vector<std::uint8_t>& cells = raster_.render(picture);
    const bool all = drawn_.size() != cells.size();
    bool changed = all;
    for (int row = 0; row < raster_.rows(); ++row) {
        for (int column = 0; column < raster_.columns(); ++column) {
            const std::size_t index = static_cast<std::size_t>(row * raster_.columns() + column);
            if (!all && drawn_[index] == cells[index]) continue;
            const wchar_t glyph[] = {static_cast<wchar_t>(braille_blank + cells[index]), L'\0'};
            cchar_t cell;
            setcchar(&cell, glyph, A_NORMAL, has_colors() ? phosphor_pair : 0, nullptr);
            mvadd_wch(top_ + row, left_ + column, &cell);
            changed = true;
        }
    }
    if (!changed) return;
    drawn_ = cells;
    refresh();
}

void TerminalDisplay::deliver_keys(machine::Keyboard& keyboard)
{
    wint_t key = 0;
    for (int kind; (kind = get_wch(&key)) != ERR;) {
        std::optional<machine::Keystroke> keystroke;
        if (kind == KEY_CODE_YES) {
            if (key == KEY_RESIZE) resized_ = true;
            else keystroke = keystroke_for_terminal_key(static_cast<int>(key));
        } else {
            keystroke = machine::keystroke_for_character(static_cast<char32_t>(key));
        }
        if (keystroke) keyboard.type(*keystroke);
    }
}

}  // namespace frontends
