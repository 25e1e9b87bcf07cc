#pragma once
// The window is a module of its own (hgcdemo-window.so), loaded only when a
// run shows it: a run without a window loads neither SDL nor the dozens of
// libraries SDL brings. The module takes what it uses of the machine, the
// recorders and the common front-end code from the program that loads it,
// which exports them; it holds the window's own code and nothing else.
#include <memory>
#include <optional>
#include <string>

#include "frontends/common/error_or.hpp"
#include "frontends/common/front_end.hpp"
#include "frontends/common/phosphor.hpp"
#include "frontends/window/window_layout.hpp"

namespace frontends {

struct WindowRequest {
    Colour phosphor;
    LayoutChoice layout;
    std::optional<double> afterglow_ms;  // the afterglow's time constant, when one is shown
};

// Loads the module, from beside the program (in the build folder) or from
// the program's own library folder (installed), and opens the window; an
// error when the module or SDL cannot.
ErrorOr<std::unique_ptr<FrontEnd>> open_window(const WindowRequest& request);

}  // namespace frontends

// The module's entry point, looked up by this name: the window, owned by the
// caller, or null with `error` saying why.
extern "C" frontends::FrontEnd* hgcdemo_open_window(const frontends::WindowRequest& request, std::string& error);
