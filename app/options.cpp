/*
 * Reads the command line in two passes over one table of options. read_arguments checks its shape
 * and pairs each table entry with the text given for it; parse_command_line then answers --help or
 * --version, or lets each entry's take function convert its text into Options, and last refuses
 * options that do not go together. The help listing comes from the same table. A Refusal holding
 * text is an error, and parse_command_line puts the option's name in front of it, so the take
 * functions leave the name out.
 */
#include "app/options.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <type_traits>
#include <string_view>
#include <utility>
#include <vector>

#include "app/failure.hpp"
#include "frontends/common/escape_controls.hpp"
#include "frontends/common/run_session.hpp"
#include "frontends/common/window_choices.hpp"

namespace app {

namespace {

constexpr int greatest_seconds = 1'000'000'000;  // about 32 years of a run
constexpr int longest_afterglow_ms = 10'000;      // far past any phosphor, short of a picture that never clears

// Text from the command line as an error line shows it: controls escaped.
std::string in_quotes(std::string_view text)
{
    std::string quoted(1, '\'');
    quoted.append(frontends::escape_controls(text)).push_back('\'');
    return quoted;
}

// What taking a value says when the value is wrong: nothing, or why.
using Refusal = std::optional<std::string>;

// A bound of a range, whole in every range here.
template <typename Number>
std::string whole(Number bound)
{
    // std::to_string would give a floating-point bound decimals, 10.000000 for 10, so it is cut to
    // an integer first.
    if constexpr (std::is_floating_point_v<Number>) return std::to_string(static_cast<long long>(bound));
    else return std::to_string(bound);
}

// A number as a user writes it, within its range: `Number`'s digits only
// (a fraction too for a floating-point one), else "is not <what> from <range>".
template <typename Number>
Refusal take_number(std::string_view text, Number lowest, Number highest, const char* what, Number& into)
{
    Number value{};
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no plus sign; stop has to reach the end, so 12x is
    // refused although 12 was read.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Asked as "not inside the range" because a NaN fails both comparisons and is refused this
    // way; "below or above" would let it through.
    if (error != std::errc() || stop != end || !(value >= lowest && value <= highest))
        return in_quotes(text) + " is not " + what + " from " + whole(lowest) + " to " + whole(highest);
    // Written only on success, so a refused value leaves the target as it was.
    into = value;
    return std::nullopt;
}

// Seconds of emulated time, 0 up to `greatest_seconds`, in digits with a
// fraction or an exponent; a value too small to tell from 0 is 0. What is
// wrong is said after the range: not finite, before power-on, too late.
Refusal take_seconds(std::string_view text, std::optional<double>& into)
{
    const std::string range = in_quotes(text) + " is not a number of seconds from 0 to " + whole(greatest_seconds);
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // A result out of range is let past here: from_chars still sets stop behind the whole number,
    // so 1e999 goes on to get a fuller reason, while 1e999x is refused as no number at all.
    if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range) || text.empty()) return range;
    if (error == std::errc::result_out_of_range) {
        // Too large for a double, or too small: the latter is 0, or before power-on.
        const double read = std::strtod(std::string(text).c_str(), nullptr);
        // from_chars leaves value untouched when out of range and does not say which way. strtod
        // does: 1e999 reads as infinity, 1e-999 as 0 or next to it.
        if (std::abs(read) > 1) return range + (read > 0 ? ": it is later than that" : ": it is before power-on");
        // Something like -1e-999 may read as zero, so the sign is taken from the text.
        if (text.front() == '-') return range + ": it is before power-on";
        value = 0;
    }
    // from_chars reads inf and nan without an error. This has to come before the comparisons
    // below, which are both false for a NaN and would accept it.
    if (!std::isfinite(value)) return range + ": it is not a finite number";
    if (value < 0) return range + ": it is before power-on";
    if (value > greatest_seconds) return range + ": it is later than that";
    into = value;
    return std::nullopt;
}

// The names an option takes, in the order --help lists them; only these, so
// the values they stand for are no aliases.
template <typename Value>
using Names = std::vector<std::pair<std::string_view, Value>>;

const Names<machine::Speed> speeds{{"pc", machine::Speed::pc}, {"at", machine::Speed::at}, {"host", machine::Speed::host}};
const Names<Display> displays{{"window", Display::window}, {"terminal", Display::terminal}, {"none", Display::none}};
const Names<machine::DotClock> crystals{{"16.000", machine::crystal_16_000}, {"16.257", machine::crystal_16_257}};
const Names<frontends::RecordingShape> shapes{{"card", frontends::RecordingShape::card},
                                              {"monitor", frontends::RecordingShape::monitor}};
const Names<frontends::RecordingView> views{{"card", frontends::RecordingView::card},
                                            {"banks", frontends::RecordingView::banks},
                                            {"both", frontends::RecordingView::both}};

template <typename Value>
std::string one_of(const Names<Value>& names)
{
    std::string listed = "one of ";
    for (const auto& [name, value] : names) listed.append(name).append(", ");
    // Cuts the comma and space after the last name: "one of pc, at, host". The list must have an
    // entry, or the cut would go into "one of" itself.
    listed.resize(listed.size() - 2);
    return listed;
}

template <typename Value>
Refusal take_name(std::string_view text, const Names<Value>& names, Value& into)
{
    // The match is exact, case included: PC is refused, and so is 16 for 16.000.
    const auto found = std::find_if(names.begin(), names.end(), [&](const auto& named) { return named.first == text; });
    if (found == names.end()) return in_quotes(text) + " is not " + one_of(names);
    into = found->second;
    return std::nullopt;
}

// One option: its names as --help lists them, what its value is shown as
// there (none for a flag), its help, what an error says it needs when the
// value is missing or empty, and how its value is taken into the options.
struct Option {
    // With none even "--fast=" is refused; required wants text that is not empty; optional lets
    // the value be left out, yet "--afterglow=" is refused, as the sign promises a value.
    enum class Value { none, required, optional };

    std::string names;  // "--speed", or "-h,--help"
    std::string shown;  // "pc|at|host"; empty for a flag
    std::string help;
    Value value = Value::none;
    std::string needs;
    // Null for --help and --version, which parse_command_line answers before it calls any take.
    // Any other entry needs one, since calling an empty std::function throws.
    std::function<Refusal(std::string_view value, Options& options)> take;

    // Compares whole names between the commas, so an abbreviation such as --rec does not match
    // --record.
    bool named(std::string_view name) const
    {
        for (std::string_view rest = names; !rest.empty();) {
            const std::size_t comma = rest.find(',');
            if (rest.substr(0, comma) == name) return true;
            // With no comma left the rest becomes empty, which ends the loop; substr(comma + 1) on
            // npos would wrap round to 0 and start again for ever.
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        return false;
    }
    // The long name, which errors use.
    std::string name() const { return names.substr(names.rfind(',') + 1); }
};

const char* const program_help = "Runs the monochrome graphics card demonstration on an emulated PC.\n"
                                 "Any key ends the run once the cycle on screen has finished.\n"
                                 "Window hotkeys: F11 fullscreen, F12 screenshot, Pause, Right Ctrl+H for the others.\n";

const std::vector<Option>& option_table()
{
    using Value = Option::Value;
    // Makes a take function that stores the text in the given member. read_arguments has refused
    // an empty value by then, so an empty path can go on meaning that the file was not asked for.
    const auto file_name = [](std::string Options::*path) {
        return [path](std::string_view text, Options& options) -> Refusal {
            options.*path = std::string(text);
            return std::nullopt;
        };
    };
    // Gives a setter the signature of take; the value is ignored, and a flag never refuses.
    const auto flag = [](auto set) {
        return [set](std::string_view, Options& options) -> Refusal {
            set(options);
            return std::nullopt;
        };
    };
    // Built on the first call and kept until the program ends. The entries stay where they are, so
    // read_arguments can use their addresses to tell options apart.
    static const std::vector<Option> table = {
        {"-h,--help", "", "Print this help message and exit", Value::none, "", nullptr},
        {"--version", "", "Display program version information and exit", Value::none, "", nullptr},
        {"--speed", "pc|at|host",
         "processor: pc (4.77 MHz 8088, default), at (8 MHz 80286), host (this computer's own speed)", Value::required,
         one_of(speeds), [](std::string_view text, Options& options) { return take_name(text, speeds, options.speed); }},
        {"--display", "window|terminal|none",
         "where the picture goes: window, terminal or none (default: the best available)", Value::required,
         one_of(displays),
         [](std::string_view text, Options& options) {
             // take_name fills a plain Display while the member is an optional, so a local stands
             // between. The member stays unset unless the user chose, which is how open_display
             // knows that it may pick for itself.
             Display display{};
             Refusal refusal = take_name(text, displays, display);
             if (!refusal) options.display = display;
             return refusal;
         }},
        {"--cycles", "N",
         "press a key once N whole cycles have run (0: before the first; default 1 with no display, else none)",
         Value::required, "a whole number",
         [](std::string_view text, Options& options) {
             std::uint64_t cycles = 0;
             // The type is spelled out because a plain 0 is an int and would clash with UINT64_MAX
             // when the compiler deduces Number.
             Refusal refusal = take_number<std::uint64_t>(text, 0, UINT64_MAX, "a whole number", cycles);
             if (!refusal) options.cycles = cycles;
             return refusal;
         }},
        {"--crystal", "16.000|16.257",
         "the card's dot clock in MHz: 16.000 (its own, 50.05 frames a second in graphics, default) or 16.257 "
         "(the first monochrome text adapter's, 50.85)",
         Value::required, one_of(crystals),
         [](std::string_view text, Options& options) { return take_name(text, crystals, options.crystal); }},
        {"--fast", "", "run as fast as possible instead of in real time", Value::none, "",
         flag([](Options& options) { options.pacing = machine::Pacing::fast; })},
        {"--trace", "FILE", "write every port, memory, BIOS and console event to FILE", Value::required, "a file name",
         file_name(&Options::trace_path)},
        {"--record", "FILE.gif", "record every frame the card shows as a looping GIF", Value::required, "a file name",
         file_name(&Options::record_path)},
        {"--record-shape", "card|monitor",
         "the recording's pixels: card (720 x 350, default) or monitor (1440 x 1050 in 2 x 3 blocks, 4:3)",
         Value::required, one_of(shapes),
         [](std::string_view text, Options& options) { return take_name(text, shapes, options.record_shape); }},
        {"--screenshot", "FILE.png", "save the last frame the card showed as a PNG when the run ends", Value::required,
         "a file name", file_name(&Options::screenshot_path)},
        {"--screenshot-at", "SECONDS", "the screenshot is the frame showing SECONDS of emulated time after power-on",
         Value::required, "a number of seconds",
         [](std::string_view text, Options& options) { return take_seconds(text, options.screenshot_seconds); }},
        {"--view", "card|banks|both",
         "what the recording and the screenshot show: card (its picture, default), banks (its 64 KiB as they lie, "
         "720 x 736) or both (side by side, 1440 x 736)",
         Value::required, one_of(views),
         [](std::string_view text, Options& options) { return take_name(text, views, options.view); }},
        {"--start-at", "SECONDS", "open the run paused at the frame showing SECONDS of emulated time after power-on",
         Value::required, "a number of seconds",
         [](std::string_view text, Options& options) { return take_seconds(text, options.start_seconds); }},
        {"--keys", "LIST",
         "what the PC receives at given frames, as the window's Right Ctrl+C copies it: FRAME:WHAT, comma-separated",
         Value::required, "a list of FRAME:WHAT",
         [](std::string_view text, Options& options) -> Refusal {
             // An empty problem means the list was accepted; it is then kept as text, for the
             // session to read when the run is set up.
             if (std::string problem = frontends::RunSession::kept_text_problem(text); !problem.empty())
                 return frontends::escape_controls(problem);
             options.keys = std::string(text);
             return std::nullopt;
         }},
        {"--phosphor", "COLOUR", "the colour lit pixels glow in: green (default), amber, white or RRGGBB",
         Value::required, "a colour: green, amber, white or RRGGBB",
         [](std::string_view text, Options& options) -> Refusal {
             const std::optional<frontends::Colour> colour = frontends::parse_phosphor(std::string(text));
             if (!colour) return in_quotes(text) + " is not green, amber, white or six hexadecimal digits RRGGBB";
             options.phosphor = *colour;
             return std::nullopt;
         }},
        {"--square-pixels", "", "window: show pixels square instead of filling a 4:3 screen", Value::none, "",
         flag([](Options& options) { options.layout.square_pixels = true; })},
        {"--integer-scale", "", "window: scale by whole numbers only, leaving a border", Value::none, "",
         flag([](Options& options) { options.layout.whole_numbers_only = true; })},
        {"--afterglow", "[=MS]",
         "window: pixels gone dark fade as the phosphor's afterglow, with a time constant of MS ms of emulated time "
         "(default " +
             std::to_string(static_cast<int>(frontends::p39_time_constant_ms)) + ")",
         Value::optional, "a whole number of milliseconds",
         [](std::string_view text, Options& options) {
             // Empty when no value was given: the default applies, and the afterglow is on all the
             // same.
             if (text.empty()) {
                 options.afterglow_ms = frontends::p39_time_constant_ms;
                 return Refusal();
             }
             // Read as an int so that a fraction is refused: for 2.5, from_chars stops at the
             // point, short of the end.
             int milliseconds = 0;
             Refusal refusal =
                 take_number(text, 1, longest_afterglow_ms, "a whole number of milliseconds", milliseconds);
             if (!refusal) options.afterglow_ms = milliseconds;
             return refusal;
         }},
    };
    return table;
}

// The listing --help prints: each option's names and value in a column of
// 28, its help after them, or on a line of its own when they fill the column.
std::string help_text()
{
    std::string text = std::string(program_help) + "Usage: hgcdemo [OPTIONS]\n\nOptions:\n";
    constexpr std::size_t help_column = 30;
    for (const Option& option : option_table()) {
        std::string line = "  " + option.names + (option.shown.empty() ? "" : " " + option.shown);
        // A line of 30 characters or more breaks, since its help would follow without a gap.
        // "--record-shape card|monitor" takes 29 with the indent and stays on one line; "--display
        // window|terminal|none" takes 32 and does not.
        if (line.size() >= help_column) line += "\n";
        else line.resize(help_column, ' ');
        // The newline marks the broken case; the spaces after it bring the help to the same column
        // as the others.
        if (line.back() == '\n') line.append(help_column, ' ');
        text += line + option.help + "\n";
    }
    return text + "\n";
}

// An argument that is an option rather than the value of the one before it;
// a negative number (-inf and -nan among them) is a value, for the option to
// refuse in its own words.
bool is_option(std::string_view argument)
{
    // A lone dash or an empty argument is a value, so "--trace -" hands the dash to --trace.
    if (argument.size() < 2 || argument[0] != '-') return false;
    // The cast matters: isdigit and tolower are undefined for a negative char, which a byte above
    // 127 can be.
    if (std::isdigit(static_cast<unsigned char>(argument[1])) || argument[1] == '.') return false;
    // Three characters after the dash are enough: -Infinity gives inf and -NaN gives nan. A long
    // option cannot be caught by this, since its first character here is the second dash.
    std::string word(argument.substr(1, 3));
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word != "inf" && word != "nan";
}

std::string not_an_option(std::string_view argument)
{
    return in_quotes(argument) + " is not an option (hgcdemo --help lists them)";
}

// Owns nothing: the option lies in the static table and the value is a view into argv.
struct Given {
    const Option* option;
    std::string_view value;
};

// The shape of the command line: every argument a known option, each option
// at most once, no value to a flag, and no value missing or empty, unless
// the option's value may be left out.
frontends::ErrorOr<std::vector<Given>> read_arguments(int argc, char** argv)
{
    std::vector<Given> given;
    // Holds table entries rather than names, so "-h --help" counts as one option given twice.
    std::set<const Option*> seen;
    for (int at = 1; at < argc; ++at) {
        const std::string_view argument = argv[at];
        // A final "--" is accepted; since the program takes no plain arguments, anything after it
        // is an error.
        if (argument == "--") {
            if (at + 1 < argc) return frontends::Error(not_an_option(argv[at + 1]));
            break;
        }
        if (!is_option(argument)) return frontends::Error(not_an_option(argument));
        // Only a long option is split at the sign, and at the first one: "--trace=a=b" gives the
        // value a=b, while "-h=x" is looked up whole and is unknown.
        const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
        const std::string_view typed = argument.substr(0, equals);
        const auto& table = option_table();
        const auto found = std::find_if(table.begin(), table.end(), [&](const Option& o) { return o.named(typed); });
        if (found == table.end())
            return frontends::Error("unknown option " + frontends::escape_controls(typed) + " (hgcdemo --help lists them)");
        const Option& option = *found;
        if (!seen.insert(&option).second) return frontends::Error(option.name() + " given twice");
        if (option.value == Option::Value::none) {
            if (equals != std::string_view::npos) return frontends::Error(option.name() + " takes no value");
            given.push_back({&option, {}});
            continue;
        }
        std::string_view value;
        // After the sign any text is the value, even one that looks like an option. Otherwise the
        // next argument is taken unless it is an option, and stepping over it keeps the loop from
        // reading it again.
        if (equals != std::string_view::npos) value = argument.substr(equals + 1);
        else if (at + 1 < argc && !is_option(argv[at + 1])) value = argv[++at];
        // Tells "--afterglow", which may go without a value, from "--afterglow=", which may not.
        const bool left_out = value.empty() && equals == std::string_view::npos;
        if (value.empty() && !(left_out && option.value == Option::Value::optional))
            return frontends::Error(option.name() + " needs " + option.needs);
        given.push_back({&option, value});
    }
    return given;
}

}  // namespace

frontends::ErrorOr<CommandLine> parse_command_line(int argc, char** argv)
{
    frontends::ErrorOr<std::vector<Given>> given = read_arguments(argc, argv);
    if (given.is_error()) return given.error();
    const auto asked = [&given](std::string_view name) {
        return std::any_of(given.value().begin(), given.value().end(),
                           [name](const Given& g) { return g.option->name() == name; });
    };
    // Answered before any value is taken, so "--speed xx --help" prints the help; an error of
    // shape, such as an unknown option, has already been returned above. Unset options tell main
    // to leave with the status given.
    if (asked("--help")) {
        std::fputs(help_text().c_str(), stdout);
        return CommandLine{std::nullopt, 0};
    }
    if (asked("--version")) {
        std::fputs("hgcdemo " HGCDEMO_VERSION "\n", stdout);
        return CommandLine{std::nullopt, 0};
    }
    Options options;
    // Values are taken in the order typed, so the first wrong one is the one reported.
    for (const Given& g : given.value())
        if (const Refusal refusal = g.option->take(g.value, options))
            return frontends::Error(g.option->name() + ": " + *refusal);
    // These checks wait until every value is in, so the order of the options makes no difference.
    // They ask what was typed, not what the value is: "--record-shape card" without --record is
    // refused although card is the default.
    if (asked("--screenshot-at") && !asked("--screenshot")) return frontends::Error("--screenshot-at needs --screenshot");
    if (asked("--record-shape") && !asked("--record")) return frontends::Error("--record-shape needs --record");
    if (asked("--view") && !asked("--record") && !asked("--screenshot"))
        return frontends::Error("--view needs --record or --screenshot");
    if ((asked("--start-at") || asked("--keys")) && options.speed == machine::Speed::host)
        return frontends::Error(std::string(asked("--start-at") ? "--start-at" : "--keys") +
                                " needs --speed pc or at: at host speed a run is not repeatable");
    // Catches only an explicit none, as an unset optional does not equal it. main checks again
    // after open_display, which may end with no display by itself.
    if (asked("--start-at") && options.display == Display::none)
        return frontends::Error("--start-at opens the run paused, which needs a window or a terminal");
    if (asked("--fast") && options.speed == machine::Speed::host)
        return frontends::Error("--fast has no effect with --speed host, which always keeps the wall clock's time");
    return CommandLine{options, 0};
}

}  // namespace app
