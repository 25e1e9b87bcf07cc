#include "app/display_choice.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "frontends/terminal/terminal_display.hpp"
#ifdef HGCDEMO_WINDOW
#include "frontends/window/window_display.hpp"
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

std::unique_ptr<frontends::FrontEnd> try_open(Display display, const Options& options, std::string& why)
{
    switch (display) {
    case Display::window:
#ifdef HGCDEMO_WINDOW
        return frontends::WindowDisplay::open(options.phosphor, options.layout, why);
#else
        why = "this build has no window (SDL2 was not found when it was built)";
        return nullptr;
#endif
    case Display::terminal: return frontends::TerminalDisplay::open(options.phosphor, why);
    case Display::none: break;
    }
    return nullptr;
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
        std::string why;
        if (auto front_end = try_open(display, options, why)) return {display, std::move(front_end)};
        const Display next =
            display == Display::window && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? Display::terminal : Display::none;
        std::fprintf(stderr, "hgcdemo: cannot use the %s display: %s; using %s instead\n", display_name(display),
                     why.c_str(), next == Display::none ? "no display" : display_name(next));
        display = next;
    }
}

}  // namespace app
