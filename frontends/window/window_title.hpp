#pragma once
// Sets the window's title, UTF-8, in every locale. Under X, SDL converts the
// title through the C library's locale, which the program leaves at "C": the
// conversion fails, _NET_WM_NAME (what window managers show) keeps the old
// title and WM_NAME gets the UTF-8 bytes as Latin-1. There both properties
// are set here, as UTF-8 text.
#include <string>

#include <SDL.h>

namespace frontends {

void set_window_title(SDL_Window* window, const std::string& title);

}  // namespace frontends
