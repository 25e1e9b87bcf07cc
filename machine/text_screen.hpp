#pragma once
// What the card shows in text mode, cell by cell: for front ends that draw
// text with a font of their own, such as a terminal.
#include <cstdint>
#include <vector>

#include "machine/picture.hpp"

namespace machine {

struct TextCell {
    std::uint8_t character = 0;  // code page 437
    std::uint8_t attribute = 0;
    bool operator==(const TextCell&) const = default;
};

// How a cell's attribute byte shows on the monochrome monitor.
struct CellLook {
    Level foreground = Level::off;  // the glyph's dots, and the underline
    Level background = Level::off;  // every other dot of the cell
    bool underline = false;
    bool blinks = false;  // the foreground gives way to the background half the time
    // The cursor's lines: the foreground's level, which the blinking never
    // takes away (the cursor blinks with a clock of its own); dark on a reverse cell.
    Level cursor = Level::off;
};
CellLook look_of(std::uint8_t attribute, bool blink_enabled);

struct TextScreen {
    int columns = 0;
    int rows = 0;
    std::vector<TextCell> cells;  // row by row
    bool blink_enabled = false;   // attribute bit 7 blinks instead of brightening the background
    bool blink_shown = false;     // blinking cells show their foreground in this frame
    // The cursor's cell in this frame, or -1 for both when it is hidden or off the screen.
    int cursor_row = -1;
    int cursor_column = -1;

    const TextCell& cell(int row, int column) const { return cells[static_cast<std::size_t>(row * columns + column)]; }
    bool operator==(const TextScreen&) const = default;
};

}  // namespace machine
