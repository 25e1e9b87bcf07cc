/*
 * Turns the text after the address's '?' into a PageOptions and a list of messages. The query is
 * cut into decoded name and value pairs first. Each name is then looked up in a constant table
 * whose entry checks the value and writes it into the options. Refusals come back as text and are
 * collected, so parsing carries on past a bad pair. Combinations that conflict are settled after
 * the loop, because pairs may come in any order.
 */
#include "frontends/web/page_options.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>

#include "frontends/common/escape_controls.hpp"
#include "frontends/common/run_session.hpp"

namespace frontends {

namespace {

struct NamedSpeed {
    std::string_view name;
    machine::Speed speed;
};
constexpr std::array<NamedSpeed, 3> speeds{{
    {"pc", machine::Speed::pc}, {"at", machine::Speed::at}, {"host", machine::Speed::host}}};

// Returns -1 for anything but a hex digit; decoded() tests for that before it combines two
// results.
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
            // "%2C" gives 2 * 16 + 12 = 44, a comma. A UTF-8 character sent as several escapes is
            // rebuilt byte by byte.
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            // Steps over both digits so that output is not decoded again: "%2541" becomes "%41",
            // not "A".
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
    // The whole text must be digits: "12x" stops short of the end, "-1" and " 1" fail at once, and
    // a number past 64 bits comes back as an error rather than wrapping.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A value from the address as a message shows it: quoted, its controls and
// bytes that are not UTF-8 escaped, as the program's own errors show them.
std::string quoted(std::string_view text) { return '\'' + escape_controls(text) + '\''; }

// A flag as people write it: ?fast, ?fast=1, ?fast=true; =0 and =false leave it off.
std::optional<std::string> take_flag(std::string_view value, bool& into)
{
    std::string lower(value);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // An empty value counts as on, which is how a bare name such as "paused" arrives from
    // pairs_of(). On a refusal `into` keeps what it held.
    if (lower.empty() || lower == "1" || lower == "true") into = true;
    else if (lower == "0" || lower == "false") into = false;
    else return quoted(value) + " is not 1, true, 0 or false";
    return std::nullopt;
}

// One parameter: its name, what the page does when it is refused (the
// option's default), and how its value is taken: nothing, or why not.
struct Parameter {
    std::string_view name;
    std::string_view otherwise;
    // A plain function pointer, so the table's lambdas can capture nothing. The returned text is a
    // fragment: parse_page_address() puts the name before it and `otherwise` after it.
    std::optional<std::string> (*take)(std::string_view value, PageOptions& options);
};

// The names are written out again in the message for an unknown parameter, so a new entry has to
// be added there as well as to the array's size.
constexpr std::array<Parameter, 7> parameters{{
    {"speed", "running at pc",
     [](std::string_view value, PageOptions& options) -> std::optional<std::string> {
         // The match is exact, so "PC" is refused although the flags ignore case.
         const auto named = std::find_if(speeds.begin(), speeds.end(), [&](const NamedSpeed& speed) {
             return speed.name == value;
         });
         if (named == speeds.end()) return quoted(value) + " is not pc, at or host";
         options.speed = named->speed;
         return std::nullopt;
     }},
    {"cycles", "running until a key",
     [](std::string_view value, PageOptions& options) -> std::optional<std::string> {
         const std::optional<std::uint64_t> cycles = whole_number(value);
         if (!cycles) return quoted(value) + " is not a whole number";
         options.cycles = cycles;
         return std::nullopt;
     }},
    {"fast", "in real time",
     [](std::string_view value, PageOptions& options) {
         // Starts false so that a refused value still stores real_time, the default that the
         // message promises.
         bool fast = false;
         const std::optional<std::string> refusal = take_flag(value, fast);
         options.pacing = fast ? machine::Pacing::fast : machine::Pacing::real_time;
         return refusal;
     }},
    {"phosphor", "green it is",
     [](std::string_view value, PageOptions& options) -> std::optional<std::string> {
         const std::optional<Colour> colour = parse_phosphor(value);
         if (!colour) return quoted(value) + " is not green, amber, white or six hex digits";
         options.phosphor = *colour;
         return std::nullopt;
     }},
    {"paused", "not paused",
     [](std::string_view value, PageOptions& options) { return take_flag(value, options.start_paused); }},
    {"t", "starting at the start",
     [](std::string_view value, PageOptions& options) -> std::optional<std::string> {
         // Digits and a point only, read by strtod: the web build's standard
         // library has no from_chars for floating point.
         const std::string text(value);
         // Keeps out what strtod would otherwise accept: signs, leading spaces, exponents, hex,
         // "inf" and "nan".
         const bool plain = !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos;
         char* stop = nullptr;
         const double seconds = plain ? std::strtod(text.c_str(), &stop) : -1;
         // "1.2.3" and "." pass the character test but leave strtod short of the end. `stop` is
         // null when `plain` is false, and the first test then decides.
         if (!plain || stop != text.c_str() + text.size() || seconds > 1e9)
             return quoted(value) + " is not a number of seconds from 0";
         options.start_seconds = seconds;
         return std::nullopt;
     }},
    {"keys", "no keys taken",
     [](std::string_view value, PageOptions& options) -> std::optional<std::string> {
         if (std::string problem = RunSession::kept_text_problem(value); !problem.empty())
             return escape_controls(problem);
         options.keys = std::string(value);
         return std::nullopt;
     }},
}};

// Owns its text, since decoding makes new strings rather than views into the query.
struct Given {
    std::string name, value;
};

// The address's name=value pairs, decoded; empty pairs (&&) left out.
std::vector<Given> pairs_of(std::string_view query)
{
    std::vector<Given> given;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        // Splitting comes before decoding, so an escaped '&' or '=' stays inside its value. The
        // first '=' divides the pair: "keys=a=b" has the value "a=b".
        given.push_back({decoded(pair.substr(0, equals)),
                         equals == std::string_view::npos ? std::string() : decoded(pair.substr(equals + 1))});
    }
    return given;
}

}  // namespace

PageAddress parse_page_address(std::string_view query)
{
    PageAddress address;
    PageOptions& options = address.options;
    const std::vector<Given> given = pairs_of(query);
    for (const Given& pair : given) {
        const auto parameter = std::find_if(parameters.begin(), parameters.end(),
                                            [&](const Parameter& known) { return known.name == pair.name; });
        // This comes before the check for repeats, so an unknown name given twice is reported
        // twice.
        if (parameter == parameters.end()) {
            address.problems.push_back(quoted(pair.name) +
                                       " is not a parameter of this page (speed, cycles, fast, phosphor, paused, t, keys)");
            continue;
        }
        const std::string said = std::string(parameter->name) + ": ";
        const std::string otherwise = "; " + std::string(parameter->otherwise);
        // As the program refuses an option given twice: neither value is
        // taken, since which one was meant cannot be told.
        const auto named = [&](const Given& other) { return other.name == pair.name; };
        if (std::count_if(given.begin(), given.end(), named) > 1) {
            // Compares addresses, not contents, so that the first of the repeats alone reports:
            // "speed=pc&speed=at" yields one problem. It depends on `pair` being a reference into
            // `given`; a copy would never match.
            if (&pair == &*std::find_if(given.begin(), given.end(), named))
                address.problems.push_back(said + "given twice" + otherwise);
            continue;
        }
        if (const std::optional<std::string> refusal = parameter->take(pair.value, options))
            address.problems.push_back(said + *refusal + otherwise);
    }
    // Tests whether a moment was given, not its value, so t=0 counts too. A refused or repeated
    // speed has left pc here, and then t and keys stand.
    if ((options.start_seconds || !options.keys.empty()) && options.speed == machine::Speed::host) {
        address.problems.push_back("t, keys: at speed=host a run is not repeatable; starting at the start, no keys");
        options.start_seconds.reset();
        options.keys.clear();
    }
    if (options.pacing == machine::Pacing::fast && options.speed == machine::Speed::host) {
        address.problems.push_back("fast: has no effect with speed=host, which always keeps the wall clock's time");
        options.pacing = machine::Pacing::real_time;
    }
    return address;
}

}  // namespace frontends
