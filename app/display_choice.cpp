/*
 * Turns the parsed options and the surroundings (environment variables, which standard streams are
 * terminals) into an opened front end. open_display picks a first display, hands it to try_open
 * and, on an error, steps down from window to terminal to none, so it ends with an answer rather
 * than a failure. The text helpers serve the lines it sends through tell_user along the way.
 */
#include "app/display_choice.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/failure.hpp"
#include "frontends/terminal/terminal_display.hpp"
#ifdef HGCDEMO_WINDOW
#include "frontends/window/window_module.hpp"
#endif

namespace app {

namespace {

const char* display_name(Display display)
{
    switch (display) {
    case Display::window: return "window";
    case Display::terminal: return "terminal";
    case Display::none: break;
    }
    return "none";
}

// Called only where HGCDEMO_WINDOW is defined; the attribute keeps other builds from warning about
// an unused function.
[[maybe_unused]] bool desktop_present()
{
    // A variable set to the empty string counts as unset.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return true;
    return false;
}

// An ErrorOr of a derived pointer is not an ErrorOr of a FrontEnd pointer, so the result is
// unpacked: an error is passed on, a pointer is wrapped again as the base class.
template <typename Opened>
frontends::ErrorOr<std::unique_ptr<frontends::FrontEnd>> as_front_end(frontends::ErrorOr<std::unique_ptr<Opened>> opened)
{
    if (opened.is_error()) return opened.error();
    return std::unique_ptr<frontends::FrontEnd>(opened.release_value());
}

// Display::none opens nothing and never fails.
frontends::ErrorOr<std::unique_ptr<frontends::FrontEnd>> try_open(Display display, const Options& options)
{
    switch (display) {
    case Display::window:
#ifdef HGCDEMO_WINDOW
        return frontends::open_window({options.phosphor, options.layout, options.afterglow_ms});
#else
        return frontends::Error("this build has no window (SDL2 was not found when it was built)");
#endif
    case Display::terminal: return as_front_end(frontends::TerminalDisplay::open(options.phosphor));
    case Display::none: break;
    }
    // Success with a null pointer: a caller has to test the pointer as well as is_error.
    return std::unique_ptr<frontends::FrontEnd>();
}

// With no display the scripted user ends the run: said when someone watches
// standard error, since nothing else shows that the run goes on.
std::string headless_key(const Options& options)
{
    // main uses the same default of one cycle for a run with no display; change both together, or
    // this message names the wrong moment.
    const std::uint64_t cycles = options.cycles.value_or(1);
    if (cycles == 0) return "a key is pressed for it at once";
    return "a key is pressed for it after " + std::to_string(cycles) + (cycles == 1 ? " cycle" : " cycles");
}

// Why the best display available is none.
std::string nothing_available()
{
#ifdef HGCDEMO_WINDOW
    const std::string no_window = "no desktop (DISPLAY and WAYLAND_DISPLAY are unset)";
#else
    const std::string no_window = "this build has no window";
#endif
    return no_window + " and " + frontends::standard_streams_not_a_terminal();
}

// The options that only the window uses, given for another display.
void tell_of_window_options(const Options& options, Display display)
{
    std::vector<std::string> given;
    if (options.afterglow_ms) given.emplace_back("--afterglow");
    if (options.layout.square_pixels) given.emplace_back("--square-pixels");
    if (options.layout.whole_numbers_only) given.emplace_back("--integer-scale");
    if (given.empty()) return;
    std::string listed = given.front();
    // Three options come out as "--afterglow, --square-pixels and --integer-scale": the last is
    // joined by "and", those between by a comma.
    for (std::size_t i = 1; i < given.size(); ++i) listed += (i + 1 == given.size() ? " and " : ", ") + given[i];
    tell_user(listed + (given.size() == 1 ? " does" : " do") + " nothing " +
              (display == Display::none ? std::string("with no display") : "in the " + std::string(display_name(display)) + " display") +
              ": only the window uses " + (given.size() == 1 ? "it" : "them"));
}

}  // namespace

OpenedDisplay open_display(const Options& options)
{
    // With either stream redirected the terminal is not chosen by default, nor as the fallback for
    // a window; --display terminal is still tried.
    const bool in_terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    const bool watched = isatty(STDERR_FILENO);
    Display first = Display::none;
    if (options.display) first = *options.display;
#ifdef HGCDEMO_WINDOW
    else if (desktop_present()) first = Display::window;
#endif
    else if (in_terminal) first = Display::terminal;

    OpenedDisplay opened{Display::none, nullptr};
    for (Display display = first;;) {
        if (display == Display::none) {
            if (!options.display && first == Display::none && watched)
                tell_user("running with no display: " + nothing_available() + "; " + headless_key(options));
            break;
        }
        auto tried = try_open(display, options);
        if (!tried.is_error()) {
            opened = {display, tried.release_value()};
            break;
        }
        // Each failure moves down, never back, so at most two displays are tried before none.
        const Display next = display == Display::window && in_terminal ? Display::terminal : Display::none;
        std::string instead = std::string("; using ") + (next == Display::none ? "no display" : display_name(next)) + " instead";
        if (next == Display::none && watched) instead += ": " + headless_key(options);
        tell_user(std::string("cannot use the ") + display_name(display) + " display: " + tried.error().message() + instead);
        display = next;
    }
    // Judged by what opened, not by what was asked for: a window that fell back to the terminal
    // gets this line too.
    if (opened.display != Display::window) tell_of_window_options(options, opened.display);
    return opened;
}

}  // namespace app
