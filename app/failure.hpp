#pragma once
// The one place a failure becomes what the user sees: one line on standard
// error, "hgcdemo: " and the failure's message, and the exit status for when
// it happened.
#include <string_view>

#include "frontends/common/error_or.hpp"

namespace app {

// Bad options, or an output file that cannot be created: nothing has run.
inline constexpr int exit_usage = 2;
// Writing an output file or the report failed after the run.
inline constexpr int exit_output_failed = 3;

// One line on standard error, "hgcdemo: " first, its controls escaped
// (frontends/common/escape_controls.hpp); text already escaped so, as the
// command line's errors are, comes out unchanged.
void tell_user(std::string_view line);

// Tells the user what failed and gives the exit status to leave with.
int report_failure(const frontends::Error& error, int exit_status);

}  // namespace app
