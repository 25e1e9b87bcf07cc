#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "app/failure.hpp"
#include "frontends/window/afterglow.hpp"

namespace app {

namespace {

constexpr int greatest_seconds = 1'000'000'000;  // about 32 years of a run
constexpr int longest_afterglow_ms = 10'000;      // far past any phosphor, short of a picture that never clears

// Text from the command line as an error line shows it: controls escaped.
std::string in_quotes(std::string_view text) { return "'" + escape_controls(text) + "'"; }

// A number as a user writes it, within its range: `Number`'s digits only
// (a fraction too for a floating-point one), "is not <what> from <range>".
template <typename Number>
CLI::Validator number_within(Number lowest, Number highest, std::string what, std::string range, std::string shown)
{
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            Number value{};
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            if (error != std::errc() || stop != end || !(value >= lowest && value <= highest))
                return in_quotes(text) + " is not " + what + " from " + range;
            return {};
        },
        shown);
}

// A count: decimal digits only, within 64 bits.
const CLI::Validator whole_number = number_within<std::uint64_t>(0, UINT64_MAX, "a whole number",
                                                                 "0 to " + std::to_string(UINT64_MAX), "N");
// Seconds of emulated time: a decimal number, 0 or more.
const CLI::Validator seconds = number_within<double>(0, greatest_seconds, "a number of seconds",
                                                     "0 to " + std::to_string(greatest_seconds), "SECONDS");
// The afterglow's time constant: a whole number of milliseconds, 1 or more.
const CLI::Validator afterglow_milliseconds =
    number_within<int>(1, longest_afterglow_ms, "a whole number of milliseconds",
                       "1 to " + std::to_string(longest_afterglow_ms), "MS");

const CLI::Validator phosphor_colour(
    [](std::string& text) -> std::string {
        if (frontends::parse_phosphor(text)) return {};
        return in_quotes(text) + " is not green, amber, white or six hexadecimal digits RRGGBB";
    },
    "COLOUR");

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
const Value* find_named(const Names<Value>& names, std::string_view name)
{
    const auto found = std::find_if(names.begin(), names.end(), [&](const auto& named) { return named.first == name; });
    return found == names.end() ? nullptr : &found->second;
}

template <typename Value>
std::string one_of(const Names<Value>& names)
{
    std::string listed = "one of ";
    for (const auto& [name, value] : names) listed.append(name).append(", ");
    listed.resize(listed.size() - 2);
    return listed;
}

template <typename Value>
CLI::Validator named(const Names<Value>& names)
{
    return CLI::Validator(
        [&names](std::string& text) -> std::string {
            return find_named(names, text) ? std::string() : in_quotes(text) + " is not " + one_of(names);
        },
        "NAME");
}

// What each option with a value needs, in the words its error line uses
// when the value is missing or empty: "--trace needs a file name".
using Wanted = std::map<const CLI::Option*, std::string>;

// An argument that is an option rather than the value of the one before it;
// a negative number is a value, for the option to refuse in its own words.
bool is_option(std::string_view argument)
{
    return argument.size() > 1 && argument[0] == '-' &&
           !(std::isdigit(static_cast<unsigned char>(argument[1])) || argument[1] == '.');
}

std::string not_an_option(std::string_view argument)
{
    return in_quotes(argument) + " is not an option (hgcdemo --help lists them)";
}

// Checks the shape of the command line in our own words, before CLI11 reads
// it: every argument a known option, each option at most once, no value to a
// flag, and no value missing or empty, unless the option's value may be left out. Gives what CLI11 is to read, every
// option as --name or --name=value, reversed as its parse takes them.
frontends::ErrorOr<std::vector<std::string>> checked_arguments(CLI::App& cli, const Wanted& wanted, int argc,
                                                               char** argv)
{
    std::vector<std::string> checked;
    std::set<const CLI::Option*> given;
    for (int at = 1; at < argc; ++at) {
        const std::string_view argument = argv[at];
        if (argument == "--") {
            if (at + 1 < argc) return frontends::Error(not_an_option(argv[at + 1]));
            break;
        }
        if (!is_option(argument)) return frontends::Error(not_an_option(argument));
        const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string_view::npos;
        const std::string_view typed = argument.substr(0, equals);
        const CLI::Option* option = cli.get_option_no_throw(std::string(typed));
        if (option == nullptr)
            return frontends::Error("unknown option " + escape_controls(typed) + " (hgcdemo --help lists them)");
        const std::string name = option->get_name();
        if (!given.insert(option).second) return frontends::Error(name + " given twice");
        if (option->get_items_expected_max() == 0) {
            if (equals != std::string_view::npos) return frontends::Error(name + " takes no value");
            checked.push_back(name);
            continue;
        }
        std::string_view value;
        if (equals != std::string_view::npos)
            value = argument.substr(equals + 1);
        else if (at + 1 < argc && !is_option(argv[at + 1]))
            value = argv[++at];
        if (value.empty() && equals == std::string_view::npos && option->get_items_expected_min() == 0) {
            checked.push_back(name);
            continue;
        }
        if (value.empty()) return frontends::Error(name + " needs " + wanted.at(option));
        checked.push_back(name + "=" + std::string(value));
    }
    std::reverse(checked.begin(), checked.end());
    return checked;
}

}  // namespace

frontends::ErrorOr<CommandLine> parse_command_line(int argc, char** argv)
{
    CLI::App cli{"Runs the monochrome graphics card demonstration on an emulated PC.\n"
                 "Any key ends the run once the cycle on screen has finished.\n"
                 "Window hotkeys: F11 fullscreen, F12 screenshot, Pause, Right Ctrl+H for the others.",
                 "hgcdemo"};
    cli.set_version_flag("--version", "hgcdemo " HGCDEMO_VERSION);

    Options options;
    Wanted wanted;
    const auto add_value = [&](const char* name, auto& value, const std::string& help, const char* shown, std::string needs) {
        CLI::Option* option = cli.add_option(name, value, help)->option_text(shown);
        wanted[option] = std::move(needs);
        return option;
    };
    std::string speed, display, phosphor, record_shape, afterglow, crystal, view;
    bool fast = false;

    add_value("--speed", speed,
              "processor: pc (4.77 MHz 8088, default), at (8 MHz 80286), host (this computer's own speed)",
              "pc|at|host", one_of(speeds))
        ->check(named(speeds));
    add_value("--display", display, "where the picture goes: window, terminal or none (default: the best available)",
              "window|terminal|none", one_of(displays))
        ->check(named(displays));
    add_value("--cycles", options.cycles,
              "press a key once N whole cycles have run (0: before the first; default 1 with no display, else none)",
              "N", "a whole number")
        ->check(whole_number);
    add_value("--crystal", crystal,
              "the card's dot clock in MHz: 16.000 (its own, 50.05 frames a second in graphics, default) or 16.257 "
              "(the first monochrome text adapter's, 50.85)",
              "16.000|16.257", one_of(crystals))
        ->check(named(crystals));
    auto* fast_flag = cli.add_flag("--fast", fast, "run as fast as possible instead of in real time");
    add_value("--trace", options.trace_path, "write every port, memory, BIOS and console event to FILE", "FILE",
              "a file name");
    auto* record_option = add_value("--record", options.record_path, "record every frame the card shows as a looping GIF",
                                    "FILE.gif", "a file name");
    auto* record_shape_option =
        add_value("--record-shape", record_shape,
                  "the recording's pixels: card (720 x 350, default) or monitor (1440 x 1050 in 2 x 3 blocks, 4:3)",
                  "card|monitor", one_of(shapes))
            ->check(named(shapes));
    auto* screenshot_option = add_value("--screenshot", options.screenshot_path,
                                        "save the last frame the card showed as a PNG when the run ends", "FILE.png",
                                        "a file name");
    auto* screenshot_at_option =
        add_value("--screenshot-at", options.screenshot_seconds,
                  "the screenshot is the frame showing SECONDS of emulated time after power-on", "SECONDS",
                  "a number of seconds")
            ->check(seconds);
    auto* view_option =
        add_value("--view", view,
                  "what the recording and the screenshot show: card (its picture, default), banks (its 64 KiB "
                  "as they lie, 720 x 736) or both (side by side, 1440 x 736)",
                  "card|banks|both", one_of(views))
            ->check(named(views));
    add_value("--phosphor", phosphor, "the colour lit pixels glow in: green (default), amber, white or RRGGBB",
              "COLOUR", "a colour: green, amber, white or RRGGBB")
        ->check(phosphor_colour);
    cli.add_flag("--square-pixels", options.layout.square_pixels,
                 "window: show pixels square instead of filling a 4:3 screen");
    cli.add_flag("--integer-scale", options.layout.whole_numbers_only,
                 "window: scale by whole numbers only, leaving a border");
    auto* afterglow_option =
        add_value("--afterglow", afterglow,
                  "window: pixels gone dark fade as the phosphor's afterglow, with a time constant of MS ms "
                  "of emulated time (default " +
                      std::to_string(static_cast<int>(frontends::p39_time_constant_ms)) + ")",
                  "[=MS]", "a whole number of milliseconds")
            ->expected(0, 1)
            ->check(afterglow_milliseconds);

    auto arguments = checked_arguments(cli, wanted, argc, argv);
    if (arguments.is_error()) return arguments.error();
    try {
        cli.parse(arguments.value());
    } catch (const CLI::CallForHelp& e) {
        return CommandLine{std::nullopt, cli.exit(e)};
    } catch (const CLI::CallForVersion& e) {
        return CommandLine{std::nullopt, cli.exit(e)};
    } catch (const CLI::ValidationError& e) {
        // Our validators' words, after the option's name: "--cycles: 'x' is not ...".
        return frontends::Error(e.what());
    }
    if (screenshot_at_option->count() > 0 && screenshot_option->count() == 0)
        return frontends::Error("--screenshot-at needs --screenshot");
    if (record_shape_option->count() > 0 && record_option->count() == 0)
        return frontends::Error("--record-shape needs --record");
    if (view_option->count() > 0 && record_option->count() == 0 && screenshot_option->count() == 0)
        return frontends::Error("--view needs --record or --screenshot");
    if (fast && speed == "host")
        return frontends::Error("--fast has no effect with --speed host, which always keeps the wall clock's time");
    if (!speed.empty()) options.speed = *find_named(speeds, speed);
    if (!crystal.empty()) options.crystal = *find_named(crystals, crystal);
    if (!display.empty()) options.display = *find_named(displays, display);
    if (!view.empty()) options.view = *find_named(views, view);
    if (!record_shape.empty()) options.record_shape = *find_named(shapes, record_shape);
    if (!phosphor.empty()) options.phosphor = *frontends::parse_phosphor(phosphor);
    if (fast_flag->count() > 0) options.pacing = machine::Pacing::fast;
    if (afterglow_option->count() > 0)
        options.afterglow_ms = afterglow.empty() ? frontends::p39_time_constant_ms : std::stod(afterglow);
    return CommandLine{options, 0};
}

}  // namespace app
