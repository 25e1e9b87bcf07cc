/*
 * Writes escaped one-line messages to standard error; report_failure hands its status back, so a
 * caller can return it directly.
 */
#include "app/failure.hpp"

#include <cstdio>

#include "frontends/common/escape_controls.hpp"

namespace app {

void tell_user(std::string_view line)
{
    const std::string shown = frontends::escape_controls(line);
    std::fprintf(stderr, "hgcdemo: %s\n", shown.c_str());
}

int report_failure(const frontends::Error& error, int exit_status)
{
    tell_user(error.message());
    return exit_status;
}

}  // namespace app
