#include "app/display_choice.hpp"

#include <cstdlib>
#include <string>
#include <unistd.h>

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

[[maybe_unused]] bool desktop_present()
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return true;
    return false;
}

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
    return std::unique_ptr<frontends::FrontEnd>();
}

}  // namespace

OpenedDisplay open_display(const Options& options)
{
    Display first = Display::none;
    if (options.display) first = *options.display;
#ifdef HGCDEMO_WINDOW
    else if (desktop_present()) first = Display::window;
#endif
    else if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) first = Display::terminal;

    for (Display display = first;;) {
        if (display == Display::none) return {Display::none, nullptr};
        auto opened = try_open(display, options);
        if (!opened.is_error()) return {display, opened.release_value()};
        const Display next =
            display == Display::window && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? Display::terminal : Display::none;
        tell_user(std::string("cannot use the ") + display_name(display) + " display: " + opened.error().message() +
                  "; using " + (next == Display::none ? "no display" : display_name(next)) + " instead");
        display = next;
    }
}

}  // namespace app
