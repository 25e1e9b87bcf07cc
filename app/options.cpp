#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <map>

namespace app {

namespace {

constexpr int greatest_seconds = 1'000'000'000;  // about 32 years of a run

// A count as a user writes it: decimal digits only, within 64 bits.
const CLI::Validator whole_number(
    [](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc() || stop != end)
            return "'" + text + "' is not a whole number from 0 to " + std::to_string(UINT64_MAX);
        return {};
    },
    "N");

// Seconds of emulated time: a decimal number, 0 or more.
const CLI::Validator seconds(
    [](std::string& text) -> std::string {
        double value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc() || stop != end || !(value >= 0 && value <= greatest_seconds))
            return "'" + text + "' is not a number of seconds from 0 to " + std::to_string(greatest_seconds);
        return {};
    },
    "SECONDS");

}  // namespace

frontends::ErrorOr<CommandLine> parse_command_line(int argc, char** argv)
{
    CLI::App cli{"Runs the monochrome graphics card demonstration on an emulated PC.\n"
                 "Any key ends the run once the cycle on screen has finished.\n"
                 "Window hotkeys: F11 or Alt+Enter fullscreen, F12 screenshot, Alt+P phosphor colour.",
                 "hgcdemo"};
    cli.set_version_flag("--version", "hgcdemo " HGCDEMO_VERSION);

    Options options;
    const std::map<std::string, machine::Speed> speeds{
        {"pc", machine::Speed::pc}, {"at", machine::Speed::at}, {"host", machine::Speed::host}};
    const std::map<std::string, Display> displays{
        {"window", Display::window}, {"terminal", Display::terminal}, {"none", Display::none}};
    bool fast = false;
    Display display = Display::none;

    cli.add_option("--speed", options.speed,
                   "processor: pc (4.77 MHz 8088, default), at (8 MHz 80286), host (this computer's own speed)")
        ->transform(CLI::CheckedTransformer(speeds))
        ->option_text("pc|at|host");
    auto* display_option = cli.add_option("--display", display,
                                          "where the picture goes: window, terminal or none (default: the best available)")
                               ->transform(CLI::CheckedTransformer(displays))
                               ->option_text("window|terminal|none");
    cli.add_option("--cycles", options.cycles,
                   "press a key once N whole cycles have run (0: before the first; default 1 with no display, else none)")
        ->check(whole_number)
        ->option_text("N");
    auto* fast_flag = cli.add_flag("--fast", fast, "run as fast as possible instead of in real time");
    cli.add_option("--trace", options.trace_path, "write every port, memory, BIOS and console event to FILE")
        ->option_text("FILE");
    auto* record_option = cli.add_option("--record", options.record_path, "record every frame the card shows as a looping GIF")
                              ->option_text("FILE.gif");
    const std::map<std::string, frontends::RecordingShape> shapes{{"card", frontends::RecordingShape::card},
                                                                  {"monitor", frontends::RecordingShape::monitor}};
    cli.add_option("--record-shape", options.record_shape,
                   "the recording's pixels: card (720 x 350, default) or monitor (1440 x 1050 in 2 x 3 blocks, 4:3)")
        ->transform(CLI::CheckedTransformer(shapes))
        ->needs(record_option)
        ->option_text("card|monitor");
    auto* screenshot_option =
        cli.add_option("--screenshot", options.screenshot_path, "save the last frame the card showed as a PNG when the run ends")
            ->option_text("FILE.png");
    cli.add_option("--screenshot-at", options.screenshot_seconds,
                   "the screenshot is the frame showing SECONDS of emulated time after power-on")
        ->check(seconds)
        ->needs(screenshot_option)
        ->option_text("SECONDS");
    std::string phosphor = "green";
    cli.add_option("--phosphor", phosphor, "the colour lit pixels glow in: green (default), amber, white or RRGGBB")
        ->check([](const std::string& text) {
            return frontends::parse_phosphor(text) ? std::string() : "not green, amber, white or six hex digits: " + text;
        })
        ->option_text("COLOUR");
    cli.add_flag("--square-pixels", options.layout.square_pixels,
                 "window: show pixels square instead of filling a 4:3 screen");
    cli.add_flag("--integer-scale", options.layout.whole_numbers_only,
                 "window: scale by whole numbers only, leaving a border");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return CommandLine{std::nullopt, cli.exit(e)};
    } catch (const CLI::CallForVersion& e) {
        return CommandLine{std::nullopt, cli.exit(e)};
    } catch (const CLI::ParseError& e) {
        return frontends::Error(e.what());
    }
    if (fast && options.speed == machine::Speed::host)
        return frontends::Error("--fast has no effect with --speed host, which always keeps the wall clock's time");
    options.phosphor = *frontends::parse_phosphor(phosphor);
    if (fast_flag->count() > 0) options.pacing = machine::Pacing::fast;
    if (display_option->count() > 0) options.display = display;
    return CommandLine{options, 0};
}

}  // namespace app
