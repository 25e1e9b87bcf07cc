/*
 * Reads a phosphor from text, steps through the named ones and derives the colour of each level.
 * Parsing and cycling share one table, so its order is also the order of the cycle.
 */
#include "frontends/common/phosphor.hpp"

#include <array>
#include <charconv>

namespace frontends {

namespace {

struct NamedPhosphor {
    std::string_view name;
    Colour colour;
};
constexpr std::array<NamedPhosphor, 3> named{{
    {"green", green_phosphor}, {"amber", amber_phosphor}, {"white", white_phosphor}}};

}  // namespace

std::optional<Colour> parse_phosphor(std::string_view text)
{
    for (const NamedPhosphor& phosphor : named)
        if (text == phosphor.name) return phosphor.colour;
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    std::uint32_t rgb = 0;
    // An unsigned from_chars takes no sign or 0x prefix, and stopping before the end is refused,
    // so "0x12ab" fails; six digits always fit in 32 bits.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return Colour{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

Colour level_colour(Colour phosphor, machine::Level level)
{
    // Adding 1 before halving rounds up and never passes 0xFF: 0x41 becomes 0xA0, 0 becomes 0x80
    // and 0xFF stays.
    const auto brighter = [](std::uint8_t channel) { return static_cast<std::uint8_t>(channel + (0xFF - channel + 1) / 2); };
    switch (level) {
    case machine::Level::off: return black;
    case machine::Level::normal: return phosphor;
    case machine::Level::intense: break;
    }
    return {brighter(phosphor.red), brighter(phosphor.green), brighter(phosphor.blue)};
}

Colour next_phosphor(Colour current)
{
    for (std::size_t i = 0; i < named.size(); ++i)
        if (named[i].colour == current) return named[(i + 1) % named.size()].colour;
    return named.front().colour;
}

}  // namespace frontends
