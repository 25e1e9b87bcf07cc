/*
 * Replays the scene script against a small model to work out the trace lines, the routine call
 * counts and the page picture each scene should leave. The cycle function opens a scene by name,
 * then issues draws, erases, clears and pauses, which the model turns into text events and
 * matching changes to one picture. That picture and the circle aspect carry over from scene to
 * scene, so the order of scenes and calls is part of the result. A scene has to be open before
 * anything is recorded, and its picture is filled in only when the next scene begins or the model
 * is finished.
 */
#include "tests/support/scene_script.hpp"

#include <cstdio>
#include <utility>

namespace test_support {

namespace {

constexpr int standard_pause = 16383;  // delay
constexpr int moving_box_pause = 300;
constexpr int filled_box_pause = 250;
constexpr double starting_aspect = 0.666666;

// Port writes of graphics_mode and the values the script's adapter takes.
constexpr int config_switch = 0x3BF, mode_control = 0x3B8, crtc_index = 0x3B4, crtc_data = 0x3B5;
constexpr int allow_graphics_and_page1 = 0x03, video_off = 0xA2, video_on = 0xAA;
// Indexed by CRTC register number. The values are decimal here but reach the trace in hex, so
// register 0's 53 appears as "35".
constexpr int crtc_graphics_values[16] = {53, 45, 46, 7, 91, 2, 87, 87, 2, 3, 0, 0, 0, 0, 0, 0};

std::string port_write(int port, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "out %03x %02x", port, value);
    return text;
}

// Four hex digits, zero padded: 16383 gives "wait 3fff" and 300 gives "wait 012c".
std::string pause_event(int counts)
{
    char text[16];
    std::snprintf(text, sizeof text, "wait %04x", counts);
    return text;
}

const std::string page_clear = "zero 0000 4000";  // 16,384 zero words over page 1

struct Corners {
    int x1, y1, x2, y2;
};

// R1 to R6, each from its low end to its high end.
std::vector<Point> pixel_runs()
{
    // Pixels where runs cross appear once per run, such as (359, 173) in the first two, and the
    // repeats must stay because each one is a write of its own.
    std::vector<Point> pixels;
    for (int x = 0; x < screen_width; ++x) pixels.push_back({x, 173});
    for (int y = 0; y < screen_height; ++y) pixels.push_back({359, y});
    for (int x = 0; x < screen_width; ++x) pixels.push_back({x, 0});
    for (int y = 0; y < screen_height; ++y) pixels.push_back({0, y});
    for (int x = 0; x < screen_width; ++x) pixels.push_back({x, 347});
    for (int y = 0; y < screen_height; ++y) pixels.push_back({719, y});
    return pixels;
}

// L1 to L12.
const Corners line_grid[12] = {{0, 0, 719, 0},     {0, 0, 0, 347},     {0, 347, 719, 347}, {719, 0, 719, 347},
                               {0, 173, 719, 173}, {359, 0, 359, 347}, {0, 87, 719, 87},   {0, 260, 719, 260},
                               {180, 0, 180, 347}, {539, 0, 539, 347}, {0, 0, 719, 347},   {0, 347, 719, 0}};

// B1 to B4.
const Corners b1{0, 0, 180, 87}, b2{539, 0, 719, 87}, b3{0, 260, 180, 347}, b4{539, 260, 719, 347};
const Corners corner_boxes[4] = {b1, b2, b3, b4};

// The nested boxes from the centre outwards, as the script's loop gives them.
std::vector<Corners> nested_boxes()
{
    std::vector<Corners> boxes;
    // The first box is the single point (360, 174). Height ends the loop: step 28 gives (24, 6) to
    // (696, 342), and step 29 would put y2 at 348, so there are 29 boxes.
    for (int x1 = 360, y1 = 174, x2 = 360, y2 = 174; x2 < 720 && y2 < 348; x1 -= 12, x2 += 12, y1 -= 6, y2 += 6)
        boxes.push_back({x1, y1, x2, y2});
    return boxes;
}

// The script's calls as they reach page 1: each adds its trace lines to the
// scene in progress and changes the picture the same way.
class ScriptModel {
public:
    // Ends the scene in progress, taking the picture it leaves, and starts the next.
    void begin(std::string name)
    {
        // The first call has no earlier scene to close. Later ones copy the running picture, which
        // is not reset, so the new scene starts from what the last one left.
        if (!scenes_.empty()) scenes_.back().picture = picture_;
        scenes_.push_back({std::move(name), {}, {}, {}});
    }

    // One call counts as one use of the routine however many pixels it writes. The events follow
    // the list's order, so the caller's pixel order matters even where the picture would come out
    // the same.
    void draw(const char* routine, const std::vector<Point>& pixels)
    {
        count(routine);
        append(scene().events, writes(pixels, "or"));
        for (const Point& p : pixels) picture_.set(p.x, p.y);
    }
    void erase(const char* routine, const std::vector<Point>& pixels)
    {
        count(routine);
        append(scene().events, writes(pixels, "and"));
        for (const Point& p : pixels) picture_.clear(p.x, p.y);
    }

    void draw_box(const Corners& c) { draw("draw_box", reference_box(c.x1, c.y1, c.x2, c.y2)); }
    void erase_box(const Corners& c) { erase("erase_box", reference_box(c.x1, c.y1, c.x2, c.y2)); }
    void fill_box(const Corners& c) { draw("fill_box", reference_fill(c.x1, c.y1, c.x2, c.y2)); }
    void hatch_rows(const Corners& c) { draw("hatch_rows", reference_hatch_rows(c.x1, c.y1, c.x2, c.y2)); }
    void hatch_columns(const Corners& c) { draw("hatch_columns", reference_hatch_columns(c.x1, c.y1, c.x2, c.y2)); }
    void clear_box_interior(const Corners& c)
    {
        erase("clear_box_interior", reference_interior(c.x1, c.y1, c.x2, c.y2));
    }
    // Uses the aspect held at the time of the call, so set_aspect must come first; the model
    // starts with 0.
    void draw_circle(int r) { draw("draw_circle", reference_circle(360, 174, r, aspect_)); }
    void erase_circle(int r) { erase("erase_circle", reference_circle(360, 174, r, aspect_)); }

    void clear_screen()
    {
        count("clear_screen");
        scene().events.push_back(page_clear);
        picture_.clear_all();
    }
    // The page clear is already among the mode's events, so only the picture is cleared here, and
    // no clear_screen call is counted.
    void graphics_mode()
    {
        count("graphics_mode");
        append(scene().events, graphics_mode_events());
        picture_.clear_all();
    }
    void pause(int counts)
    {
        // The routine name is chosen by the count alone: 16383 is tallied as "delay", any other
        // value as "short pause".
        count(counts == standard_pause ? "delay" : "short pause");
        scene().events.push_back(pause_event(counts));
    }
    // Leaves no event and no call count; it only affects circles drawn afterwards.
    void set_aspect(double aspect) { aspect_ = aspect; }
    double aspect() const { return aspect_; }

    // Closes the last scene, which has no following begin to do it. The scenes are moved out, so
    // the model must not be used after this, and at least one scene must have been begun.
    std::vector<Scene> finish()
    {
        scenes_.back().picture = picture_;
        return std::move(scenes_);
    }

private:
    Scene& scene() { return scenes_.back(); }
    // A routine's first use creates its map entry at zero, so routines a scene never calls have no
    // entry.
    void count(const char* routine) { ++scene().calls[routine]; }

    std::vector<Scene> scenes_;
    Bitmap picture_;
    double aspect_ = 0;
};

}  // namespace

std::vector<std::string> graphics_mode_events()
{
    std::vector<std::string> events = {port_write(config_switch, allow_graphics_and_page1),
                                       port_write(mode_control, video_off)};
    // The index write selects the register that the following data write fills, so the pairs must
    // stay together. Register 0 gives "out 3b4 00" then "out 3b5 35".
    for (int reg = 0; reg < 16; ++reg) {
        events.push_back(port_write(crtc_index, reg));
        events.push_back(port_write(crtc_data, crtc_graphics_values[reg]));
    }
    // The page is cleared while video is still off; the write that turns it on comes last.
    events.push_back(page_clear);
    events.push_back(port_write(mode_control, video_on));
    return events;
}

ReferenceCycle reference_cycle()
{
    ScriptModel m;
    m.begin("OpeningPause");
    m.pause(standard_pause);

    m.begin(scene_names[0]);
    // Each pixel goes through its own call, so the scene counts 3 * 720 + 3 * 348 = 3204 uses of
    // set_pixel.
    for (const Point& p : pixel_runs()) m.draw("set_pixel", {p});
    m.pause(standard_pause);

    m.begin(scene_names[1]);
    for (const Point& p : pixel_runs()) m.erase("clear_pixel", {p});
    m.pause(standard_pause);

    m.begin(scene_names[2]);
    for (const Corners& l : line_grid) m.draw("draw_line", reference_line(l.x1, l.y1, l.x2, l.y2));
    m.pause(standard_pause);

    m.begin(scene_names[3]);
    for (const Corners& l : line_grid) m.erase("erase_line", reference_line(l.x1, l.y1, l.x2, l.y2));
    m.pause(standard_pause);

    m.begin(scene_names[4]);
    m.draw_box({0, 0, 719, 347});
    m.pause(standard_pause);

    m.begin(scene_names[5]);
    m.clear_screen();
    m.pause(standard_pause);

    m.begin(scene_names[6]);
    for (const Corners& box : corner_boxes) m.draw_box(box);
    m.hatch_columns(b1);
    m.hatch_rows(b2);
    m.hatch_rows(b3);
    m.hatch_columns(b4);
    m.pause(standard_pause);

    m.begin(scene_names[7]);
    // Only pixels strictly inside are cleared, so the outlines stand until the next scene erases
    // them.
    for (const Corners& box : corner_boxes) m.clear_box_interior(box);
    m.pause(standard_pause);

    m.begin(scene_names[8]);
    for (const Corners& box : corner_boxes) m.erase_box(box);
    m.pause(standard_pause);

    m.begin(scene_names[9]);
    m.graphics_mode();
    m.pause(standard_pause);

    m.begin(scene_names[10]);
    for (const Corners& l : line_grid) m.draw("draw_line", reference_line(l.x1, l.y1, l.x2, l.y2));
    m.pause(standard_pause);

    m.begin(scene_names[11]);
    for (const Corners& box : corner_boxes) m.clear_box_interior(box);
    m.pause(standard_pause);

    m.begin(scene_names[12]);
    m.fill_box(b1);
    m.hatch_columns(b2);
    m.hatch_rows(b3);
    m.fill_box(b4);
    m.pause(standard_pause);

    m.begin(scene_names[13]);
    m.graphics_mode();

    m.begin(scene_names[14]);
    // Each pass draws all 29 boxes before erasing any, giving 87 draws and 87 erases over the
    // three passes.
    for (int pass = 0; pass < 3; ++pass) {
        for (const Corners& box : nested_boxes()) m.draw_box(box);
        for (const Corners& box : nested_boxes()) m.erase_box(box);
    }

    m.begin(scene_names[15]);
    // x2 runs 40, 45, up to 715, as the next step would give 720: 136 positions, each erased
    // before the box moves on.
    for (Corners box{0, 154, 40, 194}; box.x2 < 719; box.x1 += 5, box.x2 += 5) {
        m.draw_box(box);
        m.pause(moving_box_pause);
        m.erase_box(box);
    }

    m.begin(scene_names[16]);
    // x2 runs from 15 to 715 in tens, which makes 71 positions.
    for (Corners box{0, 170, 15, 178}; box.x2 < 719; box.x1 += 10, box.x2 += 10) {
        m.fill_box(box);
        m.pause(filled_box_pause);
        // Undoing a fill takes both calls, since erase_box covers only the outline and
        // clear_box_interior only what lies inside it.
        m.erase_box(box);
        m.clear_box_interior(box);
    }

    m.begin(scene_names[17]);
    // Stops with x2 at 375, after 68 positions.
    for (Corners box{0, 154, 40, 194}; box.x2 < 380; box.x1 += 5, box.x2 += 5) {
        m.draw_box(box);
        m.pause(moving_box_pause);
        m.erase_box(box);
    }

    m.begin(scene_names[18]);
    for (const Corners& box : nested_boxes()) m.draw_box(box);

    m.begin(scene_names[19]);
    m.clear_screen();

    m.begin(scene_names[20]);
    // Runs at 0.333333, 0.666666 and 0.999999; the next sum, 1.333332, ends the loop.
    for (m.set_aspect(0.333333); m.aspect() < 1.1; m.set_aspect(m.aspect() + 0.333333)) {
        // The bound of 121 lets radius 120 in: five circles here, each erased at once, then seven
        // in steps of 20 that are all drawn before any is erased.
        for (int r = 0; r < 121; r += 30) {
            m.draw_circle(r);
            m.erase_circle(r);
        }
        for (int r = 0; r < 121; r += 20) m.draw_circle(r);
        for (int r = 0; r < 121; r += 20) m.erase_circle(r);
    }

    // This scene records no events or calls, and its picture equals the one before it.
    m.begin(scene_names[21]);
    m.set_aspect(starting_aspect);

    const double final_aspect = m.aspect();
    std::vector<Scene> parts = m.finish();
    ReferenceCycle cycle{std::move(parts.front()), {}, final_aspect};
    // The opening pause is the first of the 23 recorded scenes and has already been moved out, so
    // the copy starts one past it and leaves scenes 1 to 22.
    cycle.scenes.assign(std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
    return cycle;
}

}  // namespace test_support
