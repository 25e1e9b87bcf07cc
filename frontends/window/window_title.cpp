/*
 * Sets a window's title through SDL and, in builds with HGCDEMO_X11, writes it again straight to
 * the X window.
 */
#include "frontends/window/window_title.hpp"

#ifdef HGCDEMO_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace frontends {

void set_window_title(SDL_Window* window, const std::string& title)
{
    SDL_SetWindowTitle(window, title.c_str());  // SDL's own record, and any other video driver's title
#ifdef HGCDEMO_X11
    SDL_SysWMinfo system{};
    // SDL checks this version to know the struct's layout, so it must be filled in before the
    // call.
    SDL_VERSION(&system.version);
    if (SDL_GetWindowWMInfo(window, &system) != SDL_TRUE || system.subsystem != SDL_SYSWM_X11) return;
    ::Display* display = system.info.x11.display;
    const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
    const auto* text = reinterpret_cast<const unsigned char*>(title.data());
    // The format of 8 means units of eight bits, so the length counts bytes.
    for (const Atom property : {XInternAtom(display, "_NET_WM_NAME", False), static_cast<Atom>(XA_WM_NAME)})
        XChangeProperty(display, system.info.x11.window, property, utf8_string, 8, PropModeReplace, text,
                        static_cast<int>(title.size()));
    // Xlib buffers requests; this sends them now.
    XFlush(display);
#endif
}

}  // namespace frontends
