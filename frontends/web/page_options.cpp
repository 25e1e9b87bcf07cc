#include "frontends/web/page_options.hpp"

#include <array>
#include <charconv>
#include <cstdlib>

#include "frontends/common/run_session.hpp"

namespace frontends {

namespace {

struct NamedSpeed {
    std::string_view name;
    machine::Speed speed;
};
constexpr std::array<NamedSpeed, 3> speeds{{
    {"pc", machine::Speed::pc}, {"at", machine::Speed::at}, {"host", machine::Speed::host}}};

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX and '+' as a form encodes them; a stray '%' stays as it is.
std::string decoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
                   hex_digit(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::uint64_t> whole_number(std::string_view text)
{
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::string quoted(std::string_view text)
{
    std::string out(1, '\'');
    out += text;
    out += '\'';
    return out;
}

}  // namespace

PageAddress parse_page_address(std::string_view query)
{
    PageAddress address;
    PageOptions& options = address.options;
    bool fast = false;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        const std::string name = decoded(pair.substr(0, equals));
        const std::optional<std::string> value =
            equals == std::string_view::npos ? std::nullopt : std::optional(decoded(pair.substr(equals + 1)));
        const auto problem = [&](const std::string& what) { address.problems.push_back(name + ": " + what); };

        if (name == "fast" || name == "paused") {
            if (value && !value->empty()) problem("takes no value, not " + quoted(*value));
            else (name == "fast" ? fast : options.start_paused) = true;
        } else if (name == "speed") {
            bool known = false;
            for (const NamedSpeed& speed : speeds)
                if (value == speed.name) options.speed = speed.speed, known = true;
            if (!known) problem(quoted(value.value_or("")) + " is not pc, at or host; running at pc");
        } else if (name == "cycles") {
            if (const std::optional<std::uint64_t> cycles = whole_number(value.value_or(""))) options.cycles = cycles;
            else problem(quoted(value.value_or("")) + " is not a whole number; running until a key");
        } else if (name == "phosphor") {
            if (const std::optional<Colour> colour = parse_phosphor(value.value_or(""))) options.phosphor = *colour;
            else problem(quoted(value.value_or("")) + " is not green, amber, white or six hex digits; green it is");
        } else if (name == "t") {
            // Digits and a point only, read by strtod: the web build's standard
            // library has no from_chars for floating point.
            const std::string text = value.value_or("");
            const bool plain = !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos;
            char* stop = nullptr;
            const double seconds = plain ? std::strtod(text.c_str(), &stop) : -1;
            if (plain && stop == text.c_str() + text.size() && seconds >= 0 && seconds <= 1e9)
                options.start_seconds = seconds;
            else
                problem(quoted(text) + " is not a number of seconds from 0; starting at the start");
        } else if (name == "keys") {
            const std::string problem_found = RunSession::kept_text_problem(value.value_or(""));
            if (problem_found.empty()) options.keys = value.value_or("");
            else problem(problem_found + "; no keys taken");
        } else {
            address.problems.push_back(quoted(name) +
                                       " is not a parameter of this page (speed, cycles, fast, phosphor, paused, t, keys)");
        }
    }
    if ((options.start_seconds || !options.keys.empty()) && options.speed == machine::Speed::host) {
        address.problems.push_back("t, keys: at speed=host a run is not repeatable; starting at the start, no keys");
        options.start_seconds.reset();
        options.keys.clear();
    }
    if (fast && options.speed == machine::Speed::host)
        address.problems.push_back("fast: has no effect with speed=host, which always keeps the wall clock's time");
    else if (fast)
        options.pacing = machine::Pacing::fast;
    return address;
}

}  // namespace frontends
