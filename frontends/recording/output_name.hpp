#pragma once
// An output's name that says it holds another format than the one written
// (`--record out.png`, `--screenshot x.gif`, `--trace run.gif`) is refused,
// as a slip a user would want to hear of before the run. Only the
// extensions of picture formats count: a name with no extension, or one
// that names no picture format (`run.trace`, `out.bin`, `cycle`), is taken.
#include <string>

#include "frontends/common/error_or.hpp"

namespace frontends {

enum class OutputFormat { trace, gif, png };

// An error naming the option, the name and what it writes, when the name's
// extension (in any case) is a picture format's other than `format`'s.
ErrorOr<void> check_output_name(const std::string& option, const std::string& path, OutputFormat format);

}  // namespace frontends
