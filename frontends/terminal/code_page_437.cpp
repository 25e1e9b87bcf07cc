/*
 * Turns a card character into its Unicode look-alike by using the byte as an index into one table.
 */
#include "frontends/terminal/code_page_437.hpp"

#include <string_view>

namespace frontends {

namespace {

// Sixteen characters a row, 00h to FFh.
constexpr std::u32string_view characters =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./"
    U"0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNO"
    U"PQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmno"
    U"pqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";
// With exactly 256 entries, a std::uint8_t cannot index past the end, so the lookup needs no
// check.
static_assert(characters.size() == 256);

}  // namespace

char32_t unicode_of_code_page_437(std::uint8_t character) { return characters[character]; }

}  // namespace frontends
