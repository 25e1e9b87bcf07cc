#include "app/failure.hpp"

#include <cstdio>

namespace app {

void tell_user(std::string_view line)
{
    std::fprintf(stderr, "hgcdemo: %.*s\n", static_cast<int>(line.size()), line.data());
}

int report_failure(const frontends::Error& error, int exit_status)
{
    tell_user(error.message());
    return exit_status;
}

}  // namespace app
