#include "lines/lines.hpp"

#include "display/pixels.hpp"
#include "seam/pc.hpp"

line_state draw_state = {};
line_state erase_state = {};

namespace {

constexpr std::uint16_t bank3_and_beyond = 0x8000;  // bit 15: a step left the four banks

// Did a step up or down leave the four banks? A quarter of the steps of a
// vertical run, in a pattern the processor predicts, so the test is kept a
// branch (the compiler keeps one only for a test it is told is nearly
// certain): as a select it would lie on the offset's chain from one pixel to
// the next, three operations where the branch leaves one add.
bool left_the_banks(std::uint16_t offset)
{
    return __builtin_expect_with_probability((offset & bank3_and_beyond) != 0, false, 0.99);
}

// The position of the pixel being written: a byte of page 1 and a bit of it.
struct position {
    std::uint16_t offset;
    std::uint8_t mask;

    void step_right()
    {
        if (mask == frame_buffer::rightmost_pixel) {
            mask = frame_buffer::leftmost_pixel;
            ++offset;
        } else {
            mask = static_cast<std::uint8_t>(mask >> 1);
        }
    }
    void step_left()
    {
        if (mask == frame_buffer::leftmost_pixel) {
            mask = frame_buffer::rightmost_pixel;
            --offset;
        } else {
            mask = static_cast<std::uint8_t>(mask << 1);
        }
    }
    // From bank 3 the next scan line is in bank 0, one row further on.
    void step_down()
    {
        offset = static_cast<std::uint16_t>(offset + frame_buffer::bank_size);
        if (left_the_banks(offset))
            offset = static_cast<std::uint16_t>((offset & ~bank3_and_beyond) + frame_buffer::bytes_per_row);
    }
    // From bank 0 the scan line above is in bank 3, one row further back.
    void step_up()
    {
        offset = static_cast<std::uint16_t>(offset - frame_buffer::bank_size);
        if (left_the_banks(offset))
            offset = static_cast<std::uint16_t>((offset & ~bank3_and_beyond) - frame_buffer::bytes_per_row);
    }
};

struct set_bits {
    static void write(pc::Page1Run& page, const position& at) { page.or_byte(at.offset, at.mask); }
    static void write_charged(pc::Page1Run& page, const position& at) { page.or_charged_byte(at.offset, at.mask); }
};
struct clear_bits {
    static void write(pc::Page1Run& page, const position& at) { page.and_not_byte(at.offset, at.mask); }
    static void write_charged(pc::Page1Run& page, const position& at) { page.and_not_charged_byte(at.offset, at.mask); }
};

// `count` steps, each by `step` and then a write. The writes before the
// deadline are charged at once, so that a step tests no clock; the one that
// reaches it is made the usual way.
template <typename Write, typename Step>
void write_steps(pc::Page1Run& page, position& at, std::uint16_t count, Step step)
{
    std::uint64_t left = count;
    while (left != 0) {
        std::uint64_t charged = page.charge_accesses(left);
        left -= charged;
        for (; charged != 0; --charged) {
            step(at);
            Write::write_charged(page, at);
        }
        if (left != 0) {
            step(at);
            Write::write(page, at);
            --left;
        }
    }
}

template <typename Write>
void vertical_run(pc::Page1Run& page, position at, std::int16_t start_y, std::int16_t y2)
{
    const auto d = static_cast<std::int16_t>(y2 - start_y);
    Write::write(page, at);
    if (d >= 0) write_steps<Write>(page, at, static_cast<std::uint16_t>(d), [](position& p) { p.step_down(); });
    else write_steps<Write>(page, at, static_cast<std::uint16_t>(-d), [](position& p) { p.step_up(); });
}

template <typename Write>
void horizontal_run(pc::Page1Run& page, position at, std::int16_t start_x, std::int16_t x2)
{
    const auto d = static_cast<std::int16_t>(x2 - start_x);
    Write::write(page, at);
    if (d > 0) write_steps<Write>(page, at, static_cast<std::uint16_t>(d), [](position& p) { p.step_right(); });
    else write_steps<Write>(page, at, static_cast<std::uint16_t>(-d), [](position& p) { p.step_left(); });
}

template <typename Write>
void slanted_line(pc::Page1Run& page, position at, line_state& state, std::int16_t x2, std::int16_t y2)
{
    state.step_y = 1;
    auto dy = static_cast<std::int16_t>(y2 - state.start_y);
    if (dy < 0) {
        state.step_y = -1;
        dy = static_cast<std::int16_t>(-dy);
    }
    state.step_x = 1;
    auto dx = static_cast<std::int16_t>(x2 - state.start_x);
    if (dx < 0) {
        state.step_x = -1;
        dx = static_cast<std::int16_t>(-dx);
    }
    const auto udx = static_cast<std::uint16_t>(dx), udy = static_cast<std::uint16_t>(dy);
    const auto count = static_cast<std::uint16_t>(udx >= udy ? udx : udy);
    std::int16_t err = 0;
    // Read once: the page's byte writes could otherwise be taken to change them.
    const bool rightwards = state.step_x > 0, downwards = state.step_y > 0;
    Write::write(page, at);
    write_steps<Write>(page, at, count, [&](position& p) {
        // x moves when err is not negative; y moves when err is negative after that.
        bool move_y = true;
        if (err >= 0) {
            err = static_cast<std::int16_t>(err - dy);
            if (rightwards) p.step_right();
            else p.step_left();
            move_y = err < 0;
        }
        if (move_y) {
            err = static_cast<std::int16_t>(err + dx);
            if (downwards) p.step_down();
            else p.step_up();
        }
    });
}

template <typename Write>
void walk_line(line_state& state, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    pc::Page1Run page;
    pixel_address(page, x1, y1);
    page.spend(pc::Work::line_setup);
    state.start_x = x1;
    state.start_y = y1;
    const position first{pixel_offset, pixel_mask};
    // The vertical test comes first, so a single point is a vertical run.
    if (x2 == state.start_x) vertical_run<Write>(page, first, state.start_y, y2);
    else if (y2 == state.start_y) horizontal_run<Write>(page, first, state.start_x, x2);
    else slanted_line<Write>(page, first, state, x2, y2);
}

}  // namespace

void draw_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    walk_line<set_bits>(draw_state, x1, y1, x2, y2);
}

void erase_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    walk_line<clear_bits>(erase_state, x1, y1, x2, y2);
}
