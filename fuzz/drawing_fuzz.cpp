// Drives the pixel, line, box and circle routines with arbitrary 16-bit
// coordinates, 32-bit radii and any circle_aspect bit pattern, and checks:
// - no crash and no undefined behaviour (the sanitizers stop the run);
// - nothing but page 1 changes: the card's page 0 and its registers stay as
//   they were, whatever offset a call reaches (an intra-object overrun of the
//   card's memory array would not trip AddressSanitizer, so it is compared);
// - a pixel's address is the interleaved rule taken modulo 2^16, and reading
//   it gives the page's bit, or "set" past page 1 where the bus reads FFh;
// - the twins visit the same bytes and bits: on a blank page, drawing then
//   erasing leaves it blank; on a full page, erasing then drawing leaves it
//   full; and the bits drawing sets are exactly the bits erasing clears;
// - fills and hatches only set bits, and clearing an interior only clears.
//
// Off the screen the routines neither check nor clip: offsets wrap in 16 bits,
// writes past 7FFFh go nowhere and reads there give FFh.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/modes.hpp"
#include "driver/program.hpp"
#include "display/pixels.hpp"
#include "lines/lines.hpp"
#include "machine/machine.hpp"
#include "machine/detail/services.hpp"
#include "shapes/boxes.hpp"
#include "shapes/circles.hpp"

namespace {

// Every routine finishes in bounded time for any argument: a line is at most
// 32,769 pixels (a 16-bit difference of at most 32,768, plus the first point)
// and a circle at most 65,536 steps of 8 pixels, but a fill or a hatch can
// reach 65,536 lines of 32,769 pixels each, some 2^31 writes. To keep an input
// to milliseconds, a call whose pixel count (worked out below from the
// arguments the way the routines count) exceeds `call_budget` is skipped, and
// an input stops once `input_budget` pixels have been written. The budget
// still admits every line and every box outline, and every circle of up to
// 32,768 steps (radii to 43,690, and the larger ones whose step limit wraps
// in 16 bits to a small one), so all the wrap-arounds of the offsets occur.
constexpr std::uint64_t call_budget = 1u << 18;
constexpr std::uint64_t input_budget = 1u << 21;
constexpr std::size_t greatest_operation_count = 32;

using Page = std::array<std::uint8_t, machine::Card::page_size>;

struct Fixture {
    machine::Machine pc{machine::Speed::pc, machine::Pacing::fast};
    // A traced run takes every page access out of line: both paths get fuzzed.
    std::FILE* nowhere = std::fopen("/dev/null", "w");
    Page page0{};
    std::array<std::uint8_t, machine::crtc::count> crtc{};
    std::uint8_t config = 0, mode = 0, crtc_index = 0;

    Fixture()
    {
        graphics_mode();
        clear_screen();
        std::memcpy(page0.data(), pc.card().memory(), page0.size());
        for (int reg = 0; reg < machine::crtc::count; ++reg)
            crtc[static_cast<std::size_t>(reg)] = pc.card().crtc(reg);
        config = pc.card().config_switch();
        mode = pc.card().mode_control();
        crtc_index = pc.card().crtc_index();
    }
    std::uint8_t* page1() { return machine::detail::Services(pc).card().memory() + machine::Card::page_size; }
};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "drawing_fuzz: %s\n", what);
    std::abort();
}

void check(bool holds, const char* what)
{
    if (!holds) fail(what);
}

std::uint32_t magnitude(std::int32_t a, std::int32_t b)
{
    const auto d = static_cast<std::int16_t>(a - b);  // the routines' 16-bit difference
    return d < 0 ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(d)) : static_cast<std::uint32_t>(d);
}

std::uint64_t line_pixels(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    return std::max(magnitude(x2, x1), magnitude(y2, y1)) + 1u;
}

std::uint64_t box_pixels(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2)
{
    return 2 * line_pixels(x1, y1, x2, y1) + 2 * line_pixels(x1, y1, x1, y2);
}

std::uint64_t circle_pixels(std::int32_t r)
{
    const auto limit = static_cast<std::uint16_t>(static_cast<std::int64_t>(static_cast<double>(r) * 0.75));
    return 8 * (static_cast<std::uint64_t>(limit) + 1);
}

// Columns or rows from `low` to `high` after ordering, every `step`th, plus
// the closing one.
std::uint64_t strokes(std::int16_t a, std::int16_t b, int step)
{
    const int low = std::min(a, b), high = std::max(a, b);
    return static_cast<std::uint64_t>((high - low) / step + 1) + (step > 1 ? 1 : 0);
}

std::uint16_t expected_address(std::int16_t x, std::int16_t y)
{
    const auto ux = static_cast<std::uint32_t>(static_cast<std::uint16_t>(x));
    const auto uy = static_cast<std::uint32_t>(static_cast<std::uint16_t>(y));
    return static_cast<std::uint16_t>((uy % 4) * 0x2000 + (uy / 4) * 90 + ux / 8);
}

enum class Op : std::uint8_t { pixel, line, box, circle, fill, hatch_rows, hatch_columns, interior, count };

// Draw and erase with the same arguments, first on a blank page and then on
// a full one; then the page gets back what the input had drawn so far, with
// this figure drawn over it. Five calls in all.
constexpr std::uint64_t twin_calls = 5;
template <typename Draw, typename Erase>
void check_twins(Fixture& f, Draw draw, Erase erase, const char* name)
{
    std::uint8_t* page = f.page1();
    Page scene;
    std::memcpy(scene.data(), page, scene.size());
    std::memset(page, 0x00, machine::Card::page_size);
    draw();
    Page drawn;
    std::memcpy(drawn.data(), page, drawn.size());
    erase();
    check(std::all_of(page, page + machine::Card::page_size, [](std::uint8_t b) { return b == 0; }), name);

    std::memset(page, 0xFF, machine::Card::page_size);
    erase();
    for (std::size_t i = 0; i < drawn.size(); ++i)
        check(page[i] == static_cast<std::uint8_t>(~drawn[i]), "erasing clears exactly the bits drawing sets");
    draw();
    check(std::all_of(page, page + machine::Card::page_size, [](std::uint8_t b) { return b == 0xFF; }), name);

    std::memcpy(page, scene.data(), scene.size());
    draw();
}

// A routine that may only set bits (`sets`) or only clear them, run on the
// page as the input has left it.
template <typename Call>
void check_one_way(Fixture& f, Call call, bool sets, const char* name)
{
    std::uint8_t* page = f.page1();
    Page before;
    std::memcpy(before.data(), page, before.size());
    call();
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::uint8_t kept = sets ? (page[i] & before[i]) : (page[i] | before[i]);
        check(kept == before[i], name);
    }
}

void check_rest_of_card(Fixture& f)
{
    const machine::Card& card = f.pc.card();
    check(std::memcmp(card.memory(), f.page0.data(), f.page0.size()) == 0, "page 0 changed");
    for (int reg = 0; reg < machine::crtc::count; ++reg)
        check(card.crtc(reg) == f.crtc[static_cast<std::size_t>(reg)], "a CRT controller register changed");
    check(card.config_switch() == f.config && card.mode_control() == f.mode && card.crtc_index() == f.crtc_index,
          "a card register changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    Fixture& f = fixture;
    FuzzedDataProvider input(data, size);
    f.pc.trace_to(input.ConsumeBool() ? f.nowhere : nullptr);
    std::memset(f.page1(), 0, machine::Card::page_size);
    load_program();

    std::uint64_t spent = 0;
    for (std::size_t n = 0; n < greatest_operation_count && input.remaining_bytes() > 0; ++n) {
        const auto op = static_cast<Op>(input.ConsumeIntegralInRange<int>(0, static_cast<int>(Op::count) - 1));
        const auto x1 = input.ConsumeIntegral<std::int16_t>();
        const auto y1 = input.ConsumeIntegral<std::int16_t>();
        const auto x2 = input.ConsumeIntegral<std::int16_t>();
        const auto y2 = input.ConsumeIntegral<std::int16_t>();

        // One call's pixels, and how many calls the checks make.
        std::uint64_t pixels = 0, calls = 1;
        switch (op) {
        case Op::pixel: {
            const std::uint16_t offset = expected_address(x1, y1);
            const auto mask = static_cast<std::uint8_t>(0x80u >> (static_cast<std::uint16_t>(x1) & 7u));
            check(pixel_address(x1, y1) == offset, "pixel_address breaks the interleaved rule");
            check(pixel_x == x1 && pixel_offset == offset && pixel_mask == mask, "the pixel cursor is not the pixel's");
            const bool lit = offset < machine::Card::page_size ? (f.page1()[offset] & mask) != 0 : true;
            check(test_pixel(x1, y1) == (lit ? -1 : 0), "test_pixel disagrees with the page");
            check_twins(f, [&] { set_pixel(x1, y1); }, [&] { clear_pixel(x1, y1); }, "set_pixel/clear_pixel");
            pixels = 1, calls = twin_calls + 2;
            break;
        }
        case Op::line:
            pixels = line_pixels(x1, y1, x2, y2), calls = twin_calls;
            check_twins(f, [&] { draw_line(x1, y1, x2, y2); }, [&] { erase_line(x1, y1, x2, y2); },
                        "draw_line/erase_line");
            break;
        case Op::box:
            pixels = box_pixels(x1, y1, x2, y2), calls = twin_calls;
            check_twins(f, [&] { draw_box(x1, y1, x2, y2); }, [&] { erase_box(x1, y1, x2, y2); },
                        "draw_box/erase_box");
            break;
        case Op::circle: {
            // The radius takes all 32 bits of the second point.
            const auto r = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x2)) << 16 |
                                                     static_cast<std::uint16_t>(y2));
            circle_aspect = std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
            pixels = circle_pixels(r), calls = twin_calls;
            if (pixels <= call_budget)
                check_twins(f, [&] { draw_circle(x1, y1, r); }, [&] { erase_circle(x1, y1, r); },
                            "draw_circle/erase_circle");
            break;
        }
        case Op::fill:
            pixels = strokes(x1, x2, 1) * line_pixels(0, y1, 0, y2);
            if (pixels <= call_budget) check_one_way(f, [&] { fill_box(x1, y1, x2, y2); }, true, "fill_box cleared a bit");
            break;
        case Op::hatch_rows:
            pixels = strokes(y1, y2, 3) * line_pixels(x1, 0, x2, 0);
            if (pixels <= call_budget)
                check_one_way(f, [&] { hatch_rows(x1, y1, x2, y2); }, true, "hatch_rows cleared a bit");
            break;
        case Op::hatch_columns:
            pixels = strokes(x1, x2, 4) * line_pixels(0, y1, 0, y2);
            if (pixels <= call_budget)
                check_one_way(f, [&] { hatch_columns(x1, y1, x2, y2); }, true, "hatch_columns cleared a bit");
            break;
        case Op::interior:
            pixels = strokes(x1, x2, 1) * line_pixels(0, y1, 0, y2);
            if (pixels <= call_budget)
                check_one_way(f, [&] { clear_box_interior(x1, y1, x2, y2); }, false, "clear_box_interior set a bit");
            break;
        case Op::count: break;
        }
        if (pixels <= call_budget) spent += pixels * calls;
        check_rest_of_card(f);
        if (spent > input_budget) break;
    }
    return 0;
}
