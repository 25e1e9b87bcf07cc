#pragma once
// The one place a failure becomes what the user sees: one line on standard
// error, "hgcdemo: " and the failure's message, and the exit status for when
// it happened.
#include <string>
#include <string_view>

#include "frontends/common/error_or.hpp"

namespace app {

// Bad options, or an output file that cannot be created: nothing has run.
inline constexpr int exit_usage = 2;
// Writing an output file or the report failed after the run.
inline constexpr int exit_output_failed = 3;

// One line on standard error, "hgcdemo: " first. What a terminal would take
// as a command rather than text (C0 and C1 controls, DEL, bidi controls,
// bytes that are not UTF-8) is written as escapes (\n, \x1b, each byte of
// it), so that a file name cannot break the line, move the cursor, set the
// terminal's title or pass for another name. Text already escaped so, as
// the command line's errors are, comes out unchanged.
void tell_user(std::string_view line);

// `text` escaped as tell_user shows it.
std::string escape_controls(std::string_view text);

// Tells the user what failed and gives the exit status to leave with.
int report_failure(const frontends::Error& error, int exit_status);

}  // namespace app
