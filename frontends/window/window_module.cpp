// The module's entry point: what the program calls once it has loaded the window.
#include "frontends/window/window_module.hpp"

#include "frontends/window/window_display.hpp"

extern "C" [[gnu::visibility("default")]] frontends::FrontEnd* hgcdemo_open_window(
    const frontends::WindowRequest& request, std::string& error)
{
    auto opened = frontends::WindowDisplay::open(request.phosphor, request.layout, request.afterglow_ms);
    if (opened.is_error()) {
        error = opened.error().message();
        return nullptr;
    }
    return opened.release_value().release();
}
