// The console: the program's formatted writes to standard output, as DOS
// takes them: each character through the BIOS teletype onto the screen, the
// standard library's text stream having made each newline CR LF; and the
// same text to the host's console.
#include <string_view>

#include "machine/detail/services.hpp"
#include "seam/pc.hpp"

namespace pc {

void console_write(const char* text)
{
    const auto pc = machine::detail::installed_machine();
    const std::string_view view(text);
    if (pc.trace() != nullptr) pc.trace()->print(view);
    pc.write_console(view);
    for (const char character : view) {
        detail::advance(pc.costs().console_character);
        if (character == '\n') pc.bios().teletype('\r');
        pc.bios().teletype(static_cast<std::uint8_t>(character));
    }
}

}  // namespace pc
