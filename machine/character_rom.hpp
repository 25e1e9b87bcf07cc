#pragma once
// The card's character generator: the dots of each of the 256 character codes
// in text mode, drawn as code page 437. A glyph is 8 dots wide, the leftmost
// dot in the most significant bit; the 9th column of the 9-dot cell is not here.
// The table is generated (scripts/make-character-rom) from a free console font;
// its licence is machine/character_rom.LICENSE.
#include <cstdint>

namespace machine {

inline constexpr int character_count = 256;  // one glyph for each 8-bit character code
inline constexpr int glyph_lines = 14;       // dot lines a glyph has, one character row of mode 07h

extern const std::uint8_t character_rom[character_count][glyph_lines];

}  // namespace machine
