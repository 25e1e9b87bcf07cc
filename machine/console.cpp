// The console: the program's formatted writes to standard output, as DOS
// takes them.
#include <string_view>

#include "machine/machine.hpp"
#include "seam/pc.hpp"

namespace pc {

void console_write(const char* text)
{
    machine::Machine& pc = machine::installed_machine();
    const std::string_view view(text);
    detail::advance(view.size() * pc.costs().console_character);
    if (pc.trace() != nullptr) pc.trace()->print(view);
    pc.write_console(view);
}

}  // namespace pc
