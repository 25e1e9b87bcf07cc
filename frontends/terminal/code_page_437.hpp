#pragma once
// The card's characters, code page 437, as the Unicode characters that look
// like them, for a terminal to show the text screen with its own font.
#include <cstdint>

namespace frontends {

// The look-alike of one character: the control codes 01h-1Fh and 7Fh are the
// symbols the card draws for them; 00h and FFh, blank on the card, are spaces.
char32_t unicode_of_code_page_437(std::uint8_t character);

}  // namespace frontends
