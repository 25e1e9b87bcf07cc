/*
 * Shows a running card on a web page and carries the page's controls back to the run. take_input
 * drains the page's event queue into the session; on_frame gathers changed rows and, when a
 * picture is due, has present expand them into texels for the canvas. What the rows are drawn
 * from, and which still need drawing, is shared through picture_, changed_, stale_ and
 * redraw_all_. session_ is null until the first take_input, and until then on_frame and
 * show_status leave the moment and panel unannounced.
 */
#include "frontends/web/page_display.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <emscripten.h>

#include "frontends/common/host_keys.hpp"
#include "frontends/common/run_session.hpp"
#include "frontends/common/write_glow.hpp"
#include "machine/bank_view.hpp"
#include "machine/card_panel.hpp"
#include "machine/host_wait.hpp"
#include "machine/keyboard.hpp"

// The page's side of these is site/page.js, reached through Module.

EM_JS(int, page_next_event, (double* value), {
    const event = Module.page_events.shift();
    if (!event) return 0;
    HEAPF64[value >> 3] = event[1];
    return event[0];
});

// The array is a view of the heap, not a copy, with four bytes a texel. It is made anew for each
// call because growing the WebAssembly memory replaces HEAPU8.buffer.
EM_JS(void, page_show, (const void* texels, int width, int height, double frames, int top, int bottom), {
    Module.page_show(new Uint8ClampedArray(HEAPU8.buffer, texels, width * height * 4), width, height, frames, top,
                     bottom);
});

EM_JS(void, page_announce, (const char* state, const char* status, int speed, int phosphor), {
    Module.page_announce(UTF8ToString(state), UTF8ToString(status), speed, phosphor);
});

EM_JS(void, page_moment, (double seconds, double frame, double latest_seconds, double latest_frame, int seekable,
                          const char* address, const char* refused), {
    Module.page_moment(seconds, frame, latest_seconds, latest_frame, seekable !== 0, UTF8ToString(address),
                       UTF8ToString(refused));
});

EM_JS(void, page_panel, (const char* json), { Module.page_panel(JSON.parse(UTF8ToString(json))); });

EM_JS(void, page_show_banks, (const void* texels, int width, int height), {
    Module.page_show_banks(new Uint8ClampedArray(HEAPU8.buffer, texels, width * height * 4), width, height);
});

// location.replace puts the new address in place of the current history entry, so the Back button
// does not return to the moment left.
EM_JS(void, page_reopen, (const char* address), { location.replace("?" + UTF8ToString(address)); });

// Unlike the canvas texels, both bit planes are copied out with slice, so the page's kept frame
// does not depend on what later happens to the C++ buffers. Each plane is stride * height bytes.
EM_JS(void, page_keep, (int index, double end_seconds, const void* bits, const void* intense, int stride, int width,
                        int height), {
    Module.page_keep(index, end_seconds, HEAPU8.slice(bits, bits + stride * height),
                     HEAPU8.slice(intense, intense + stride * height), stride, width, height);
});

namespace frontends {

namespace {

// How often a paused run looks at the page's controls.
constexpr auto paused_look = std::chrono::milliseconds(20);

// A number the page sent as a whole one: a key's usage, a speed, a colour.
std::uint32_t whole(double value) { return value >= 0 && value <= UINT32_MAX ? static_cast<std::uint32_t>(value) : 0; }

}  // namespace

PageDisplay::PageDisplay(Colour phosphor) : phosphor_(phosphor) {}

void PageDisplay::on_frame(const machine::Frame& frame)
{
    if (status_.ended) return;  // the program's last frame stays
    // Each request copies every frame its moment accepts over the one before, and the first frame
    // refused closes it, so the last accepted frame is the one sent. The page knows a request by
    // its index in kept_, so finished entries stay in place: erasing one would renumber those
    // after it.
    for (KeptFrame& kept : kept_) {
        if (kept.done) continue;
        if (kept.moment.take(frame.end_dots)) {
            kept.picture = frame.picture;
            kept.kept = true;
            continue;
        }
        // A request refused before it accepted any frame is closed too, but sends nothing.
        kept.done = true;
        if (kept.kept)
            page_keep(static_cast<int>(&kept - kept_.data()), frame.clock.seconds(kept.moment.at_dots()),
                      kept.picture.bits.data(), kept.picture.intense.data(), kept.picture.stride,
                      kept.picture.width, kept.picture.height);
    }
    // Only the rows the frame changed are copied, and later drawn.
    if (keep_changed_rows(frame, picture_)) stale_ = true;
    // Must come before the pacer's return below: rows changed by frames that are not drawn pile up
    // here, and the next present() draws them all.
    changed_.add(frame);
    frame_number_ = frame.number;
    if (!pacer_.due() && !status_.paused) return;
    present();
    if (banks_shown_) {
        write_glow_.reach(frame.clock.seconds(frame.end_dots));
        show_banks(frame.memory);
    }
    if (session_ != nullptr) {
        announce_moment(*session_);
        announce_panel(*session_);
    }
    // A fast run never waits for the wall clock: the page takes its turn here.
    if (status_.speed == SpeedStep::turbo) machine::give_host_a_turn();
}

// Running fast, the card ends thousands of frames between two pictures the
// page draws: only those it draws, and those it keeps, are scanned out.
bool PageDisplay::wants_picture(std::uint64_t end_dots, bool /*video_enabled*/) const
{
    if (status_.paused || pacer_.would_be_due()) return true;
    return std::any_of(kept_.begin(), kept_.end(),
                       [end_dots](const KeptFrame& kept) { return !kept.done && kept.moment.may_be(end_dots); });
}

void PageDisplay::wait_for_input()
{
    // Does nothing unless something is stale. The rest that follows lets a paused run look at the
    // controls at most 50 times a second.
    present();
    machine::rest_until(std::chrono::steady_clock::now() + paused_look);
}

void PageDisplay::show_status(const RunStatus& status)
{
    status_ = status;
    // The last frame before a pause or the end may have been one the pacer skipped. No later frame
    // may come to bring it out, so it is drawn here.
    if (status_.ended || status_.paused) present();
    if (session_ != nullptr) announce_panel(*session_);
    announce();
}

void PageDisplay::take_input(RunSession& session)
{
    // Kept beyond this call for on_frame and show_status, so the session must live as long as
    // those are called.
    session_ = &session;
    // Each seek or step overwrites this, so after several in one drain only the last one's answer
    // reaches the page.
    std::string refused;
    double value = 0;
    for (PageEvent event; (event = static_cast<PageEvent>(page_next_event(&value))) != PageEvent::none;) {
        // Negative, NaN and too large values become 0, and fractions are cut: 2.9 gives 2. Seeks
        // and steps, which may be negative or fractional, use value itself.
        const std::uint32_t number = whole(value);
        switch (event) {
        case PageEvent::key_down:
        case PageEvent::key_up: {
            // The page sends a key's USB usage: the timeline's keys and Pause
            // are the host's, as in the window; the rest the PC's.
            const auto usage = static_cast<std::uint16_t>(std::min<std::uint32_t>(number, UINT16_MAX));
            const bool down = event == PageEvent::key_down;
            if (const auto action = host_action(usage, false)) {
                // The release of a host key is swallowed here, so the PC does not see a release
                // without its press.
                if (!down) break;
                if (*action == HostAction::pause) session.toggle_pause();
                else refused = move_on_timeline(*action, session);
                break;
            }
            // A release is the press's scan code with the release bit set. A usage without a scan
            // code is dropped.
            if (const auto code = pc_scan_code(usage))
                session.key(down ? *code : static_cast<std::uint8_t>(*code | machine::scan::release));
            break;
        }
        // The usage is clamped before it is narrowed: 70000 becomes 65535, where a bare cast would
        // wrap to 4464 and might name another key.
        case PageEvent::press:
            // A key pressed and let go, from a button or the script interface.
            if (const auto code = pc_scan_code(static_cast<std::uint16_t>(std::min<std::uint32_t>(number, UINT16_MAX)))) {
                session.key(*code);
                session.key(static_cast<std::uint8_t>(*code | machine::scan::release));
            }
            break;
        case PageEvent::banks:
            banks_shown_ = number != 0;
            // Cleared on every switch, so that writes from an earlier showing do not glow in the
            // new one.
            write_glow_.clear();
            session.watch_writes(banks_shown_ ? &write_glow_ : nullptr);
            // Shown at once, from the card as it stands, paused or not.
            if (banks_shown_) show_banks({session.pc().card().memory(), machine::Card::memory_size});
            break;
        case PageEvent::seek: refused = session.seek(value); break;
        // Rounded to the nearest frame rather than cut, and the sign is kept, so a negative count
        // steps back.
        case PageEvent::step_frames: refused = session.step(static_cast<long long>(std::llround(value))); break;
        case PageEvent::step_seconds: refused = session.step_seconds(value); break;
        case PageEvent::seek_latest: refused = session.seek_latest(); break;
        // Asking for the state the run is already in does nothing: 1 while paused compares true
        // with true.
        case PageEvent::pause:
            // 0 goes on, 1 pauses, 2 either.
            if (number == 2 || (number == 1) != status_.paused) session.toggle_pause();
            break;
        case PageEvent::speed:
            session.change_speed(static_cast<SpeedStep>(std::min(number, static_cast<std::uint32_t>(SpeedStep::turbo))));
            break;
        case PageEvent::phosphor:
            // The colour comes packed as red, green, blue from the high byte down: FF8000h gives
            // FFh, 80h and 00h.
            phosphor_ = Colour{static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 8),
                               static_cast<std::uint8_t>(number)};
            // Both flags are needed: without stale_ present() returns at once, and without
            // redraw_all_ it skips the rows whose dots have not changed.
            redraw_all_ = stale_ = true;
            present();
            break;
        case PageEvent::keep_frame_at:
            // A negative moment counts as 0. The place taken in kept_ is the index page_keep later
            // reports.
            kept_.push_back({FrameAtMoment(session.pc().card().dot_clock().dots(std::max(0.0, value))), {}});
            break;
        case PageEvent::none: break;
        }
        announce();
    }
    if (!refused.empty()) {
        // The refusal is sent with frame -1 and an empty address in place of a real moment.
        // Forgetting the last announcement makes the next announce_moment speak even if nothing
        // moved; while paused that follows just below.
        moment_announced_.clear();
        page_moment(0, -1, 0, 0, session.seekable() ? 1 : 0, "", refused.c_str());
    }
    // A paused run may end no frame for a long time, so the moment and panel are told from here
    // instead of from on_frame.
    if (status_.paused) {
        announce_moment(session);
        announce_panel(session);
    }
}

std::string PageDisplay::address_of(const RunSession::Reopening& at) const
{
    std::string address = std::string("speed=") + at.speed;
    if (at.cycles) address += "&cycles=" + std::to_string(*at.cycles);
    address += "&t=" + at.seconds;
    if (!at.keys.empty()) address += "&keys=" + at.keys;
    if (phosphor_ != green_phosphor) {
        // Six hex digits and the terminator take seven of the eight bytes.
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", phosphor_.red, phosphor_.green, phosphor_.blue);
        address += std::string("&phosphor=") + hex;
    }
    return address;
}

// The page's program has no C++ exceptions to unwind the run under way with:
// it loads the address of the moment sought, which runs the program again
// from power-on to there, and waits for the page to go.
void PageDisplay::reopen(const RunSession::Reopening& at) const
{
    page_reopen(address_of(at).c_str());
    // location.replace returns before the page is gone, and returning from here would let the old
    // run go on.
    for (;;) machine::rest_until(std::chrono::steady_clock::now() + std::chrono::seconds(1));
}

void PageDisplay::show_banks(std::span<const std::uint8_t> memory)
{
    // With no memory to draw from, the banks already on the page stay.
    if (memory.empty()) return;
    machine::draw_bank_view(memory, banks_);
    bank_texels_.resize(static_cast<std::size_t>(banks_.width) * static_cast<std::size_t>(banks_.height));
    expander_.expand(banks_, phosphor_, bank_texels_.data(), banks_.width * static_cast<int>(sizeof(std::uint32_t)));
    // Each byte written lately glows over its eight dots, in its write's tint.
    const Colour lit = level_colour(phosphor_, machine::Level::normal);
    // The glow goes on after expand, which would overwrite it. Whether a dot is lit is read from
    // banks_, not from the texel, so overwriting texels does not disturb it.
    for (const std::uint32_t address : write_glow_.glowing()) {
        const std::optional<ByteGlow> glow = write_glow_.glow_of(address);
        if (!glow) continue;
        const machine::BankViewPlace place = machine::bank_view_place(address);
        for (int dot = 0; dot < 8; ++dot) {
            const int x = place.x + dot;
            const bool on = banks_.lit(x, place.y);
            bank_texels_[static_cast<std::size_t>(place.y) * static_cast<std::size_t>(banks_.width) + static_cast<std::size_t>(x)] =
                canvas_rgba(glowing_dot(on ? lit : Colour{0, 0, 0}, on, *glow));
        }
    }
    page_show_banks(bank_texels_.data(), banks_.width, banks_.height);
}

// The card's panel for hgcdemo.inspect(), as an object's JSON.
void PageDisplay::announce_panel(const RunSession& session)
{
    const machine::CardPanel panel = machine::read_card_panel(session.pc());
    std::string json = "{\"registers\":[";
    for (std::size_t r = 0; r < panel.registers.size(); ++r)
        json += (r == 0 ? "" : ",") + std::to_string(panel.registers[r]);
    json += "],\"register_names\":[";
    for (std::size_t r = 0; r < machine::crtc_register_names.size(); ++r)
        json += std::string(r == 0 ? "\"" : ",\"") + std::string(machine::crtc_register_names[r]) + "\"";
    // The longest piece and its terminator must fit: snprintf cuts what does not, and JSON.parse
    // on the page's side throws on a cut object. Allow for this when adding fields.
    char numbers[640];
    std::snprintf(numbers, sizeof numbers,
                  "],\"mode_control\":%u,\"config_switch\":%u,\"graphics\":%s,\"video_enabled\":%s,"
                  "\"blink_enabled\":%s,\"page1_shown\":%s,\"page1_mapped\":%s,\"in_vertical_sync\":%s,"
                  "\"beam_line\":%d,\"beam_character\":%d,\"frame\":%llu,\"seconds\":%.6f,"
                  "\"frame_rate_hz\":%.4f,\"line_rate_hz\":%.2f,\"visible_dots\":%d,\"visible_lines\":%d,"
                  "\"cell_lines\":%d",
                  panel.mode_control, panel.config_switch, panel.graphics ? "true" : "false",
                  panel.video_enabled ? "true" : "false", panel.blink_enabled ? "true" : "false",
                  panel.page1_shown ? "true" : "false", panel.page1_mapped ? "true" : "false",
                  panel.in_vertical_sync ? "true" : "false", panel.beam.line, panel.beam.character,
                  static_cast<unsigned long long>(panel.frame), panel.seconds, panel.frame_rate_hz, panel.line_rate_hz,
                  panel.visible_dots, panel.visible_lines, panel.cell_lines);
    json += numbers;
    // Without a last write the key is left out, not sent as null.
    if (panel.last_port_write) {
        std::snprintf(numbers, sizeof numbers, ",\"last_port_write\":{\"port\":%u,\"value\":%u}",
                      panel.last_port_write->port, panel.last_port_write->value);
        json += numbers;
    }
    json += "}";
    page_panel(json.c_str());
}

void PageDisplay::announce_moment(const RunSession& session)
{
    const Timeline timeline = session.timeline();
    const machine::DotClock clock = session.pc().card().dot_clock();
    // While paused the address holds the moment shown, which opens it again.
    const std::string address = status_.paused && session.seekable() ? address_of(session.reopening()) : "";
    // The address is part of the comparison, so pausing on the same frame, or a new phosphor while
    // paused, is still announced.
    const std::string said = std::to_string(timeline.frame) + '/' + std::to_string(timeline.latest_frame) + '/' + address;
    if (said == moment_announced_) return;
    moment_announced_ = said;
    page_moment(clock.seconds(timeline.end_dots), static_cast<double>(timeline.frame),
                clock.seconds(timeline.latest_end_dots), static_cast<double>(timeline.latest_frame),
                session.seekable() ? 1 : 0, address.c_str(), "");
}

void PageDisplay::present()
{
    if (!stale_ || picture_.bits.empty()) return;
    const auto width = static_cast<std::size_t>(picture_.width);
    if (texels_.size() != width * static_cast<std::size_t>(picture_.height)) {
        texels_.resize(width * static_cast<std::size_t>(picture_.height));
        // A resized buffer no longer holds the rows drawn before in their places, so all are
        // expanded again.
        redraw_all_ = true;
    }
    // The rows changed since the canvas was drawn, expanded and handed over alone.
    const auto level = [&](machine::Level at) { return canvas_rgba(level_colour(phosphor_, at)); };
    const TexelColours colours{level(machine::Level::off), level(machine::Level::normal), level(machine::Level::intense)};
    // The rows handed over run from top up to but not including bottom. If rows 10 and 200
    // changed, the range is 10 to 201; the rows between still hold good texels from before. With
    // no row drawn, top stays above bottom and the page is not called.
    int top = picture_.height, bottom = 0;
    for (int y = 0; y < picture_.height; ++y) {
        if (!redraw_all_ && !changed_.row(y)) continue;
        expander_.expand_row(picture_, y, colours, texels_.data() + static_cast<std::size_t>(y) * width);
        top = std::min(top, y);
        bottom = y + 1;
    }
    changed_.clear();
    redraw_all_ = false;
    stale_ = false;
    if (top < bottom) page_show(texels_.data(), picture_.width, picture_.height, static_cast<double>(frame_number_), top, bottom);
}

void PageDisplay::announce()
{
    // Ended is tested first, so a run that ended while paused is told as ended.
    const char* state = status_.ended ? "ended" : status_.paused ? "paused" : "running";
    const std::string status = status_.ended ? std::string("ended") : running_status(status_);
    // Packed the way the phosphor event unpacks it: FFh, 80h and 00h give FF8000h.
    const int phosphor = phosphor_.red << 16 | phosphor_.green << 8 | phosphor_.blue;
    const int speed = static_cast<int>(status_.speed);
    const std::string said = status + '/' + std::to_string(speed) + '/' + std::to_string(phosphor);
    if (said == announced_) return;
    announced_ = said;
    page_announce(state, status.c_str(), speed, phosphor);
}

}  // namespace frontends
