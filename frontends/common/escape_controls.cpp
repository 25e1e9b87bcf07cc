#include "frontends/common/escape_controls.hpp"

#include <algorithm>

namespace frontends {

namespace {

// The length of the UTF-8 character that `text` starts with, and its code
// point; 0 when its bytes are not one (a stray byte, an overlong form, a
// surrogate, cut short).
std::size_t decode(std::string_view text, char32_t& code_point)
{
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) length = 1, least = 0, code_point = lead;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2, least = 0x80, code_point = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, least = 0x800, code_point = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, least = 0x10000, code_point = lead & 0x07;
    else return 0;
    if (text.size() < length) return 0;
    for (std::size_t at = 1; at < length; ++at) {
        if ((byte(at) & 0xC0) != 0x80) return 0;
        code_point = code_point << 6 | (byte(at) & 0x3F);
    }
    if (code_point < least || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return 0;
    return length;
}

// What steers a terminal, or the order text is shown in, rather than being text.
bool is_control(char32_t code_point)
{
    return code_point < 0x20 || code_point == 0x7F || (code_point >= 0x80 && code_point <= 0x9F) ||
           code_point == 0x200E || code_point == 0x200F || code_point == 0x2028 || code_point == 0x2029 ||
           (code_point >= 0x202A && code_point <= 0x202E) || (code_point >= 0x2066 && code_point <= 0x2069);
}

std::string escaped(char c)
{
    switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
    }
    constexpr char digits[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(c);
    return {'\\', 'x', digits[byte >> 4], digits[byte & 0xF]};
}

}  // namespace

std::string escape_controls(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        char32_t code_point = 0;
        const std::size_t length = decode(text, code_point);
        if (length == 0 || is_control(code_point)) {
            const std::size_t bytes = std::max<std::size_t>(length, 1);
            for (const char c : text.substr(0, bytes)) shown += escaped(c);
            text.remove_prefix(bytes);
        } else {
            shown.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return shown;
}

}  // namespace frontends
