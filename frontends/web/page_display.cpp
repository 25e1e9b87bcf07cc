#include "frontends/web/page_display.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <emscripten.h>

#include "frontends/window/window_keys.hpp"
#include "machine/host_wait.hpp"
#include "machine/keyboard.hpp"

// The page's side of these is site/page.js, reached through Module.

EM_JS(int, page_next_event, (double* value), {
    const event = Module.page_events.shift();
    if (!event) return 0;
    HEAPF64[value >> 3] = event[1];
    return event[0];
});

EM_JS(void, page_show, (const void* texels, int width, int height, double frames), {
    Module.page_show(new Uint8ClampedArray(HEAPU8.buffer, texels, width * height * 4), width, height, frames);
});

EM_JS(void, page_announce, (const char* state, const char* status, int speed, int phosphor), {
    Module.page_announce(UTF8ToString(state), UTF8ToString(status), speed, phosphor);
});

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

PageDisplay::PageDisplay(machine::Machine& pc, Colour phosphor, bool start_paused)
    : pc_(pc), phosphor_(phosphor), speed_(step_of(pc.speed(), pc.pacing(), pc.slowdown())), paused_(start_paused)
{
    announce();
}

void PageDisplay::on_frame(const machine::Frame& frame)
{
    if (ended_) return;  // the program's last frame stays
    for (KeptFrame& kept : kept_) {
        if (kept.done) continue;
        // A frame shows from its end until the next one ends.
        if (frame.end_dots <= kept.at_dots) {
            kept.picture = frame.picture;
            kept.kept = true;
            continue;
        }
        kept.done = true;
        if (kept.kept)
            page_keep(static_cast<int>(&kept - kept_.data()),
                      pc_.card().dot_clock().seconds(kept.at_dots), kept.picture.bits.data(),
                      kept.picture.intense.data(), kept.picture.stride, kept.picture.width, kept.picture.height);
    }
    if (frame.picture != picture_) {
        picture_ = frame.picture;
        stale_ = true;
    }
    if (!pacer_.due()) return;
    present();
    // A fast run never waits for the wall clock: the page takes its turn here.
    if (pc_.pacing() == machine::Pacing::fast) machine::give_host_a_turn();
}

void PageDisplay::deliver_keys(machine::Keyboard& keyboard)
{
    take_events(keyboard);
    if (paused_) {
        present();
        announce();
        while (paused_) {
            machine::rest_until(std::chrono::steady_clock::now() + paused_look);
            take_events(keyboard);
        }
        // The wall clock takes up from here, not from where the pause began.
        pc_.set_pacing(pc_.pacing(), pc_.slowdown());
    }
    key_seen_ = keyboard.buffer().peek().has_value();
    announce();
}

void PageDisplay::program_ended()
{
    ended_ = true;
    present();
    announce();
}

void PageDisplay::take_events(machine::Keyboard& keyboard)
{
    double value = 0;
    for (PageEvent event; (event = static_cast<PageEvent>(page_next_event(&value))) != PageEvent::none;) {
        const std::uint32_t number = whole(value);
        switch (event) {
        case PageEvent::key_down:
        case PageEvent::key_up: {
            // The page sends a key's USB usage, which SDL's scancodes are too.
            const auto code = pc_scan_code(static_cast<SDL_Scancode>(number));
            if (!code || ended_) break;
            const bool down = event == PageEvent::key_down;
            keyboard.receive(down ? *code : static_cast<std::uint8_t>(*code | machine::scan::release));
            break;
        }
        case PageEvent::pause: paused_ = !paused_; break;
        case PageEvent::speed:
            set_speed(static_cast<SpeedStep>(std::min(number, static_cast<std::uint32_t>(SpeedStep::turbo))));
            break;
        case PageEvent::phosphor:
            phosphor_ = Colour{static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 8),
                               static_cast<std::uint8_t>(number)};
            stale_ = true;
            present();
            break;
        case PageEvent::keep_frame_at: {
            const double seconds = std::max(0.0, value);
            kept_.push_back({pc_.card().dot_clock().dots(seconds), {}});
            break;
        }
        case PageEvent::none: break;
        }
        announce();
    }
}

void PageDisplay::set_speed(SpeedStep speed)
{
    const SpeedSetting setting = setting_of(speed, pc_.speed());
    speed_ = speed;
    pc_.set_speed(setting.speed);
    pc_.set_pacing(setting.pacing, setting.slowdown);
}

void PageDisplay::present()
{
    if (!stale_ || picture_.bits.empty()) return;
    texels_.resize(static_cast<std::size_t>(picture_.width) * static_cast<std::size_t>(picture_.height));
    expander_.expand(picture_, phosphor_, texels_.data(), picture_.width * static_cast<int>(sizeof(std::uint32_t)));
    page_show(texels_.data(), picture_.width, picture_.height, static_cast<double>(pc_.frames_finished()));
    stale_ = false;
}

void PageDisplay::announce()
{
    const char* state = ended_ ? "ended" : paused_ ? "paused" : "running";
    const std::string status = ended_ ? std::string("ended") : running_status({speed_, paused_, key_seen_, ended_});
    const int phosphor = phosphor_.red << 16 | phosphor_.green << 8 | phosphor_.blue;
    const std::string said = status + '/' + std::to_string(static_cast<int>(speed_)) + '/' + std::to_string(phosphor);
    if (said == announced_) return;
    announced_ = said;
    page_announce(state, status.c_str(), static_cast<int>(speed_), phosphor);
}

}  // namespace frontends
