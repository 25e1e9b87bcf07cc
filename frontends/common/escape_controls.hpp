#pragma once
// Text from outside (a file name, an option's value, a page's address) as a
// message shows it: what a terminal would take as a command rather than text
// (C0 and C1 controls, DEL, bidi controls) and bytes that are not UTF-8 are
// written as escapes (\n, \x1b, each byte of it), so that it cannot break
// the line, move the cursor, set the terminal's title, end a C string or
// pass for another name. Text already escaped so comes out unchanged.
#include <string>
#include <string_view>

namespace frontends {

std::string escape_controls(std::string_view text);

}  // namespace frontends
