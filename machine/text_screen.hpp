#pragma once
// What the card shows in text mode, cell by cell: for front ends that draw
// text with a font of their own, such as a terminal.
#include <cstdint>
#include <vector>

namespace machine {

struct TextCell {
    std::uint8_t character = 0;  // code page 437
    std::uint8_t attribute = 0;
    bool operator==(const TextCell&) const = default;
};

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
