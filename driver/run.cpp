/*
 * Waiting keys are discarded before graphics start, so a key pressed afterwards ends the loop,
 * which looks between cycles without reading it. One pixel is then set and another cleared, and
 * both are read back before text mode replaces the graphics. The two results travel as plain
 * values to the closing report.
 */
#include "driver/run.hpp"

#include <cstdint>
#include <cstdio>

#include "display/modes.hpp"
#include "display/pixels.hpp"
#include "driver/cycle.hpp"
#include "driver/keyboard.hpp"
#include "driver/pause.hpp"
#include "seam/pc.hpp"

namespace {

constexpr std::int16_t on_point_x = 0, on_point_y = 0;
constexpr std::int16_t off_point_x = 200, off_point_y = 40;

// One formatted write to the console; "%x" shows the value as 16 bits.
void report_value(const char* format, std::int16_t value)
{
    // The longest line, "Off point = ffff" with two newlines, needs 19 bytes including the
    // terminator.
    char text[32];
    // Going through uint16_t first keeps -1 as ffff rather than ffffffff.
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(static_cast<std::uint16_t>(value)));
    pc::console_write(text);
}

void report(std::int16_t on_point, std::int16_t off_point)
{
    report_value("On  point = %x\n", on_point);
    report_value("Off point = %x\n\n", off_point);
    pc::console_write("        H E R C U L E S\n");
    pc::console_write("Graphics demonstration complete.\n\n");
    pc::console_write("\nPixels, lines, boxes and circles, drawn one bit at a time\n");
    pc::console_write("on the 720 x 348 monochrome graphics page.\n");
    pc::console_write("Thank you for watching.\n\n");
}

}  // namespace

void run_demonstration()
{
    flush_keyboard();
    graphics_mode();
    while (key_waiting() != 1) run_cycle();

    set_pixel(on_point_x, on_point_y);
    clear_pixel(off_point_x, off_point_y);
    const std::int16_t on_point = test_pixel(on_point_x, on_point_y);
    const std::int16_t off_point = test_pixel(off_point_x, off_point_y);

    text_mode();
    delay();
    report(on_point, off_point);
}
