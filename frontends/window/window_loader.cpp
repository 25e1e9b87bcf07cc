/*
 * Finds the window's shared module on disk, loads it and asks its entry point for a window. The
 * handle stays in a static, so once a load succeeds later calls skip the search and go straight to
 * the symbol lookup. Each failure comes back as an error with its reason.
 */
#include "frontends/window/window_module.hpp"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

namespace frontends {

namespace {

constexpr const char* module_name = "hgcdemo-window.so";

// The folder the running program is in, with its slash; empty if unknown.
std::string program_folder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink writes no terminator and cuts a long path silently, so a result that fills the
    // buffer counts as unknown.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return "";
    const std::string program(path, static_cast<std::size_t>(length));
    // Keeps the slash: /opt/demo/run gives /opt/demo/.
    return program.substr(0, program.rfind('/') + 1);
}

}  // namespace

ErrorOr<std::unique_ptr<FrontEnd>> open_window(const WindowRequest& request)
{
    // Loaded once and kept: SDL may leave threads and handlers of its own behind.
    static void* module = nullptr;
    if (module == nullptr) {
        const std::string folder = program_folder();
        std::string tried;
        for (const std::string& path : {folder + module_name, folder + HGCDEMO_WINDOW_MODULE_FOLDER "/" + module_name}) {
            if (access(path.c_str(), F_OK) != 0) {
                tried += (tried.empty() ? "" : " nor ") + path;
                continue;
            }
            // RTLD_NOW resolves the module's functions here, so a missing one is reported as an
            // error instead of ending the run at its first call.
            module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module == nullptr) return Error(std::string("the window's module cannot be loaded: ") + dlerror());
            break;
        }
        if (module == nullptr) return Error("the window's module is missing: there is no " + tried);
    }
    using Entry = FrontEnd* (*)(const WindowRequest&, std::string&);
    const auto entry = reinterpret_cast<Entry>(dlsym(module, "hgcdemo_open_window"));
    if (entry == nullptr) return Error(std::string("the window's module has no entry point: ") + dlerror());
    std::string error;
    FrontEnd* window = entry(request, error);
    if (window == nullptr) return Error(error);
    return std::unique_ptr<FrontEnd>(window);
}

}  // namespace frontends
