#include "machine/card.hpp"

#include "machine/character_rom.hpp"
#include "machine/detail/same_bytes.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace machine {

namespace {

// The controller answers on every port from 3B0h to 3B7h: even ones select, odd ones carry data.
constexpr std::uint16_t crtc_ports_first = 0x3B0, crtc_ports_last = 0x3B7;
constexpr bool is_crtc_port(std::uint16_t port) { return port >= crtc_ports_first && port <= crtc_ports_last; }
constexpr bool is_crtc_index_port(std::uint16_t port) { return is_crtc_port(port) && !(port & 1); }
constexpr bool is_crtc_data_port(std::uint16_t port) { return is_crtc_port(port) && (port & 1); }

// The 6845's register widths: writes keep only the bits a register has.
constexpr std::uint8_t crtc_register_mask[crtc::count] = {
    0xFF, 0xFF, 0xFF, 0x0F, 0x7F, 0x1F, 0x7F, 0x7F, 0x03,
    0x1F, 0x7F, 0x1F, 0x3F, 0xFF, 0x3F, 0xFF, 0x3F, 0xFF,
};

constexpr std::uint8_t undriven_bus = 0xFF;
constexpr std::uint32_t memory_address_mask = 0x1FFF;  // 2 x MA within one bank
constexpr std::uint32_t bank_size = 0x2000;

constexpr std::uint32_t text_memory_mask = 0x0FFF;    // text mode reads the first 4 KiB, wrapping there
constexpr std::uint32_t crtc_address_mask = 0x3FFF;   // the controller's 14-bit memory address
constexpr std::uint8_t cursor_line_bits = 0x1F;       // R10 and R11 bits 0-4
// R10 bits 5-6: 01 turns the cursor off; the card blinks any other with its own clock.
constexpr std::uint8_t cursor_mode_bits = 0x60, cursor_off = 0x20;
constexpr std::uint32_t full_cell = 0x1FF;            // all 9 dots of a cell line
constexpr int underline_line = 12;                    // the cell line the underline attribute lights
constexpr std::uint8_t line_drawing_first = 0xC0, line_drawing_last = 0xDF;
// The card blinks with its own frame count: the cursor 8 frames on and 8
// off, blinking characters 16 and 16 (sources give 16 and 16 for the cursor too).
constexpr std::uint64_t cursor_blink_frames = 8;
constexpr std::uint64_t character_blink_frames = 16;
// A blank attribute lights nothing, so it has no foreground level for the
// cursor to take: the cursor shows there at the normal level, still marking
// where the teletype writes (a choice: a card that blanks the cursor with the
// cell would hide it over blank text).
constexpr Level blank_cell_cursor = Level::normal;

// Attribute byte bits.
constexpr std::uint8_t attribute_foreground_bits = 0x07;
constexpr std::uint8_t attribute_intense = 0x08;
constexpr std::uint8_t attribute_colour_bits = 0x7F;
constexpr std::uint8_t attribute_blink_or_bright_background = 0x80;
constexpr std::uint8_t attribute_underline = 0x01;  // foreground 001b
constexpr std::uint8_t attribute_reverse = 0x70;    // background 111b, foreground 000b

}  // namespace

Card::Card(DotClock dot_clock) : dot_clock_(dot_clock) {}

void Card::write_port(std::uint16_t port, std::uint8_t value)
{
    last_port_write_ = PortWrite{port, value};
    if (port == card_port::config_switch) {
        config_ = value & (card_port::allow_graphics | card_port::allow_page1);
    } else if (port == card_port::mode_control) {
        mode_ = value;
    } else if (is_crtc_index_port(port)) {
        crtc_index_ = value & 0x1F;
    } else if (is_crtc_data_port(port)) {
        if (crtc_index_ < crtc::light_pen_high) crtc_[crtc_index_] = value & crtc_register_mask[crtc_index_];
    }
}

std::uint8_t Card::read_port(std::uint16_t port, bool in_vertical_sync) const
{
    if (port == card_port::status) return in_vertical_sync ? card_port::vertical_sync : 0x00;
    if (is_crtc_data_port(port) && crtc_index_ >= crtc::cursor_address_high && crtc_index_ < crtc::count)
        return crtc_[crtc_index_];
    return undriven_bus;
}

FrameTiming Card::frame_timing() const
{
    FrameTiming timing;
    timing.dots_per_character = graphics() ? dots_per_graphics_character : dots_per_text_character;
    timing.dots_per_line = static_cast<std::uint64_t>(timing.dots_per_character) * (crtc_[crtc::horizontal_total] + 1u);
    timing.lines_per_row = crtc_[crtc::max_scan_line] + 1;
    const auto lines_per_row = static_cast<std::uint64_t>(timing.lines_per_row);
    timing.lines = (crtc_[crtc::vertical_total] + 1u) * lines_per_row + crtc_[crtc::vertical_adjust];
    timing.visible_width = crtc_[crtc::horizontal_displayed] * timing.dots_per_character;
    timing.visible_height = crtc_[crtc::vertical_displayed] * timing.lines_per_row;
    const std::uint64_t sync_line = crtc_[crtc::vertical_sync_row] * lines_per_row;
    timing.length = timing.dots_per_line * timing.lines;
    timing.vsync_start = std::min(sync_line, timing.lines) * timing.dots_per_line;
    timing.vsync_end = std::min(sync_line + vertical_sync_lines, timing.lines) * timing.dots_per_line;
    return timing;
}

void Card::scan_out(Picture& picture, std::uint64_t frame) const
{
    const FrameTiming layout = frame_timing();
    const int width = layout.visible_width, height = layout.visible_height;
    if (picture.width != width || picture.height != height) picture.resize(width, height);
    if (width == 0 || height == 0) return;  // R1 or R6 of 0: nothing on the screen
    // Text writes every byte of both planes; graphics only the lit ones.
    if (video_enabled() && !graphics()) return scan_out_text(picture, frame);
    std::fill(picture.intense.begin(), picture.intense.end(), std::uint8_t{0});
    if (video_enabled()) scan_out_graphics(picture);
    else std::fill(picture.bits.begin(), picture.bits.end(), std::uint8_t{0});
}

namespace {

// Eight bytes at a time: for a scan line's few bytes, of a length known only
// at run time, the string instruction a compiler makes of memcpy takes
// longer to start than this takes to finish.
void copy_line(std::uint8_t* to, const std::uint8_t* from, std::size_t size)
{
    std::size_t at = 0;
    for (std::uint64_t word; at + 8 <= size; at += 8) {
        std::memcpy(&word, from + at, 8);
        std::memcpy(to + at, &word, 8);
    }
    for (; at < size; ++at) to[at] = from[at];
}

}  // namespace

std::optional<Card::GraphicsLayout> Card::graphics_layout() const
{
    if (!graphics() || !video_enabled()) return std::nullopt;
    const GraphicsLayout layout{crtc_[crtc::horizontal_displayed], crtc_[crtc::max_scan_line] + 1,
                                crtc_[crtc::vertical_displayed], showing_page1() ? page_size : 0, start_address()};
    if (layout.characters == 0 || layout.rows == 0) return std::nullopt;
    return layout;
}

// A character is one word; scan line RA of a row comes from bank RA mod 4.
template <typename Use>
void Card::for_each_graphics_line(const GraphicsLayout& layout, std::uint8_t* wrapped, Use use) const
{
    const auto size = 2 * static_cast<std::uint32_t>(layout.characters);
    for (int row = 0; row < layout.rows; ++row) {
        const std::uint32_t row_address = layout.start + static_cast<std::uint32_t>(row * layout.characters);
        for (int line = 0; line < layout.lines_per_row; ++line) {
            const std::uint32_t bank = layout.page_base + bank_size * static_cast<std::uint32_t>(line % 4);
            const int y = row * layout.lines_per_row + line;
            const std::uint32_t first = (2 * row_address) & memory_address_mask;
            if (first + size <= bank_size) {
                use(y, memory_.data() + bank + first);
                continue;
            }
            for (int c = 0; c < layout.characters; ++c) {
                const std::uint32_t address = (2 * (row_address + static_cast<std::uint32_t>(c))) & memory_address_mask;
                wrapped[2 * c] = memory_[bank + address];
                wrapped[2 * c + 1] = memory_[bank + address + 1];
            }
            use(y, wrapped);
        }
    }
}

void Card::scan_out_graphics(Picture& picture) const
{
    const GraphicsLayout layout = *graphics_layout();
    const auto size = 2 * static_cast<std::size_t>(layout.characters);
    std::array<std::uint8_t, 2 * 256> wrapped;
    for_each_graphics_line(layout, wrapped.data(), [&](int y, const std::uint8_t* bytes) {
        copy_line(picture.bits.data() + static_cast<std::size_t>(y * picture.stride), bytes, size);
    });
}

// The picture may have been scanned out at another start address or page:
// each scan line is compared with what it shows now.
bool Card::update_graphics(Picture& picture, std::vector<std::uint8_t>& changed) const
{
    const std::optional<GraphicsLayout> shown = graphics_layout();
    if (!shown || picture.width != shown->characters * dots_per_graphics_character ||
        picture.height != shown->rows * shown->lines_per_row)
        return false;
    const GraphicsLayout& layout = *shown;
    const auto size = 2 * static_cast<std::size_t>(layout.characters);
    changed.assign(static_cast<std::size_t>(picture.height), 0);
    std::array<std::uint8_t, 2 * 256> wrapped;
    for_each_graphics_line(layout, wrapped.data(), [&](int y, const std::uint8_t* bytes) {
        std::uint8_t* line = picture.bits.data() + static_cast<std::size_t>(y * picture.stride);
        if (detail::same_bytes(line, bytes, size)) return;
        copy_line(line, bytes, size);
        changed[static_cast<std::size_t>(y)] = 1;
    });
    return true;
}

namespace {

// Whether a character's glyph has no dot on any line.
bool glyph_blank(std::uint8_t code)
{
    static const std::array<bool, character_count> blank = [] {
        std::array<bool, character_count> table{};
        for (int c = 0; c < character_count; ++c) {
            const std::uint8_t* lines = character_rom[c];
            const auto dark = [](std::uint8_t dots) { return dots == 0; };
            table[static_cast<std::size_t>(c)] = std::all_of(lines, lines + glyph_lines, dark);
        }
        return table;
    }();
    return blank[code];
}

// Writes a scan line of both planes a cell of 9 dots at a time, the leftmost
// dot in a byte's most significant bit.
class DotWriter {
public:
    DotWriter(std::uint8_t* lit, std::uint8_t* bright) : lit_out_(lit), bright_out_(bright) {}
    // A cell line's dots in each plane; four bytes go out at a time.
    void put(std::uint32_t lit, std::uint32_t bright)
    {
        lit_ = lit_ << Card::dots_per_text_character | lit;
        bright_ = bright_ << Card::dots_per_text_character | bright;
        count_ += Card::dots_per_text_character;
        if (count_ >= 32) {
            count_ -= 32;
            store(lit_out_, lit_ >> count_);
            store(bright_out_, bright_ >> count_);
        }
    }
    void finish()
    {
        for (; count_ >= 8; count_ -= 8) {
            *lit_out_++ = static_cast<std::uint8_t>(lit_ >> (count_ - 8));
            *bright_out_++ = static_cast<std::uint8_t>(bright_ >> (count_ - 8));
        }
        if (count_ > 0) {
            *lit_out_ = static_cast<std::uint8_t>(lit_ << (8 - count_));
            *bright_out_ = static_cast<std::uint8_t>(bright_ << (8 - count_));
        }
    }

private:
    // The low 32 bits, the first dot in the top bit of the first byte.
    static void store(std::uint8_t*& out, std::uint64_t bits)
    {
        const std::uint32_t big_endian = __builtin_bswap32(static_cast<std::uint32_t>(bits));
        std::memcpy(out, &big_endian, 4);
        out += 4;
    }

    std::uint8_t *lit_out_, *bright_out_;
    std::uint64_t lit_ = 0, bright_ = 0;  // dots not yet out, the latest in the low bits
    int count_ = 0;
};


}  // namespace

// In its blink's on phase, unless R10 turns it off or starts it below the cell.
bool Card::shows_cursor(std::uint64_t frame) const
{
    return (frame / cursor_blink_frames) % 2 == 0 &&
           (crtc_[crtc::cursor_start] & cursor_line_bits) <= crtc_[crtc::max_scan_line] &&
           (crtc_[crtc::cursor_start] & cursor_mode_bits) != cursor_off;
}

std::uint32_t Card::cell_address(int row, int column) const
{
    return start_address() + static_cast<std::uint32_t>(row * crtc_[crtc::horizontal_displayed] + column);
}

void Card::read_text(TextScreen& screen, std::uint64_t frame) const
{
    screen.columns = crtc_[crtc::horizontal_displayed];
    screen.rows = crtc_[crtc::vertical_displayed];
    screen.cells.resize(static_cast<std::size_t>(screen.columns * screen.rows));
    screen.blink_enabled = (mode_ & card_port::blink_enable) != 0;
    screen.blink_shown = (frame / character_blink_frames) % 2 == 0;
    screen.cursor_row = screen.cursor_column = -1;
    const bool cursor_shown = shows_cursor(frame);
    for (int row = 0; row < screen.rows; ++row) {
        for (int column = 0; column < screen.columns; ++column) {
            const std::uint32_t address = cell_address(row, column);
            const std::uint32_t byte = (2 * address) & text_memory_mask;
            screen.cells[static_cast<std::size_t>(row * screen.columns + column)] = {memory_[byte], memory_[byte + 1]};
            if (cursor_shown && (address & crtc_address_mask) == cursor_address()) {
                screen.cursor_row = row;
                screen.cursor_column = column;
            }
        }
    }
}

CellLook look_of(std::uint8_t attribute, bool blink_enabled)
{
    CellLook look;
    const bool bit7 = (attribute & attribute_blink_or_bright_background) != 0;
    const std::uint8_t colours = attribute & attribute_colour_bits;
    look.blinks = blink_enabled && bit7;
    if (colours == 0x00 || colours == attribute_intense) {  // blank: 00h, 08h, 80h, 88h
        look.cursor = blank_cell_cursor;
        return look;
    }
    if ((colours & ~attribute_intense) == attribute_reverse) {
        // 70h: a dark glyph on a lit cell, and a dark cursor; 78h shows the same (a choice: sources differ).
        look.background = !blink_enabled && bit7 ? Level::intense : Level::normal;
        return look;
    }
    look.foreground = (attribute & attribute_intense) ? Level::intense : Level::normal;
    look.cursor = look.foreground;
    look.underline = (attribute & attribute_foreground_bits) == attribute_underline;
    return look;
}

// Each cell is 9 dots wide: the glyph's 8, then a 9th that repeats the 8th for
// the line-drawing codes and is background for the rest.
void Card::scan_out_text(Picture& picture, std::uint64_t frame) const
{
    const int characters = crtc_[crtc::horizontal_displayed];
    const int lines_per_row = crtc_[crtc::max_scan_line] + 1;
    const bool blink_enabled = (mode_ & card_port::blink_enable) != 0;
    const bool blink_shown = (frame / character_blink_frames) % 2 == 0;
    const std::uint32_t cursor = cursor_address();
    const int cursor_start = crtc_[crtc::cursor_start] & cursor_line_bits;
    const int cursor_end = crtc_[crtc::cursor_end] & cursor_line_bits;
    const bool cursor_shown = shows_cursor(frame);
    const auto on_cursor_line = [&](int line) {
        // Start past end splits the cursor into its top and bottom parts.
        return cursor_start <= cursor_end ? line >= cursor_start && line <= cursor_end
                                          : line <= cursor_end || line >= cursor_start;
    };

    // What a cell's dots light, worked out once a row: each plane takes the
    // glyph's dots where the foreground lights it and the others where the
    // background does.
    struct Planes {
        std::uint32_t lit_glyph, lit_rest, bright_glyph, bright_rest;
        Planes(Level foreground = Level::off, Level background = Level::off)
            : lit_glyph(foreground != Level::off ? full_cell : 0u),
              lit_rest(background != Level::off ? full_cell : 0u),
              bright_glyph(foreground == Level::intense ? full_cell : 0u),
              bright_rest(background == Level::intense ? full_cell : 0u)
        {
        }
        std::uint32_t lit(std::uint32_t dots) const { return (dots & lit_glyph) | (~dots & full_cell & lit_rest); }
        std::uint32_t bright(std::uint32_t dots) const { return (dots & bright_glyph) | (~dots & full_cell & bright_rest); }
    };
    struct Cell {
        std::uint8_t code;
        CellLook look;
        bool cursor;
        bool line_drawing;  // its ninth dot repeats the eighth
        Planes planes;
    };
    std::array<Cell, 256> cells{};
    for (int row = 0; row < crtc_[crtc::vertical_displayed]; ++row) {
        bool dark_row = true;  // no cell lights a dot
        for (int c = 0; c < characters; ++c) {
            const std::uint32_t address = cell_address(row, c);
            const std::uint32_t byte = (2 * address) & text_memory_mask;
            Cell& cell = cells[static_cast<std::size_t>(c)];
            cell.code = memory_[byte];
            cell.look = look_of(memory_[byte + 1], blink_enabled);
            cell.cursor = cursor_shown && (address & crtc_address_mask) == cursor;
            cell.line_drawing = cell.code >= line_drawing_first && cell.code <= line_drawing_last;
            // Hidden, the glyph gives way to the background; the cursor keeps its own level.
            if (cell.look.blinks && !blink_shown) cell.look.foreground = cell.look.background;
            cell.planes = Planes(cell.look.foreground, cell.look.background);
            dark_row = dark_row && !cell.cursor && cell.planes.lit_rest == 0 &&
                       (cell.planes.lit_glyph == 0 || (glyph_blank(cell.code) && !cell.look.underline));
        }
        if (dark_row) {  // most rows of most screens: blank cells, no cursor
            const auto offset = static_cast<std::size_t>(row * lines_per_row * picture.stride);
            const auto size = static_cast<std::size_t>(lines_per_row * picture.stride);
            std::fill_n(picture.bits.begin() + static_cast<std::ptrdiff_t>(offset), size, std::uint8_t{0});
            std::fill_n(picture.intense.begin() + static_cast<std::ptrdiff_t>(offset), size, std::uint8_t{0});
            continue;
        }
        for (int line = 0; line < lines_per_row; ++line) {
            const auto offset = static_cast<std::size_t>((row * lines_per_row + line) * picture.stride);
            DotWriter out(picture.bits.data() + offset, picture.intense.data() + offset);
            const bool glyph_line = line < glyph_lines, on_underline = line == underline_line;
            const bool cursor_line = on_cursor_line(line);
            for (int c = 0; c < characters; ++c) {
                const Cell& cell = cells[static_cast<std::size_t>(c)];
                std::uint32_t dots = glyph_line ? character_rom[cell.code][line] << 1u : 0u;
                if (cell.line_drawing) dots |= dots >> 1 & 1;
                if (cell.look.underline && on_underline) dots = full_cell;
                if (cell.cursor && cursor_line) {
                    // The cursor's lines are all foreground, in the cursor's level.
                    const Planes cursor_planes(cell.look.cursor, cell.look.background);
                    out.put(cursor_planes.lit(full_cell), cursor_planes.bright(full_cell));
                    continue;
                }
                out.put(cell.planes.lit(dots), cell.planes.bright(dots));
            }
            out.finish();
        }
    }
}

}  // namespace machine
