#include "frontends/web/page_display.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <emscripten.h>

#include "frontends/common/host_keys.hpp"
#include "frontends/common/run_session.hpp"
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

PageDisplay::PageDisplay(Colour phosphor) : phosphor_(phosphor) {}

void PageDisplay::on_frame(const machine::Frame& frame)
{
    if (status_.ended) return;  // the program's last frame stays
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
            page_keep(static_cast<int>(&kept - kept_.data()), frame.clock.seconds(kept.at_dots),
                      kept.picture.bits.data(), kept.picture.intense.data(), kept.picture.stride,
                      kept.picture.width, kept.picture.height);
    }
    if (frame.changed()) {
        picture_ = frame.picture;
        stale_ = true;
    }
    frame_number_ = frame.number;
    if (!pacer_.due()) return;
    present();
    // A fast run never waits for the wall clock: the page takes its turn here.
    if (status_.speed == SpeedStep::turbo) machine::give_host_a_turn();
}

void PageDisplay::wait_for_input()
{
    present();
    machine::rest_until(std::chrono::steady_clock::now() + paused_look);
}

void PageDisplay::show_status(const RunStatus& status)
{
    status_ = status;
    if (status_.ended || status_.paused) present();
    announce();
}

void PageDisplay::take_input(RunSession& session)
{
    double value = 0;
    for (PageEvent event; (event = static_cast<PageEvent>(page_next_event(&value))) != PageEvent::none;) {
        const std::uint32_t number = whole(value);
        switch (event) {
        case PageEvent::key_down:
        case PageEvent::key_up: {
            // The page sends a key's USB usage.
            const auto code = number <= UINT16_MAX ? pc_scan_code(static_cast<std::uint16_t>(number)) : std::nullopt;
            if (!code) break;
            const bool down = event == PageEvent::key_down;
            session.key(down ? *code : static_cast<std::uint8_t>(*code | machine::scan::release));
            break;
        }
        case PageEvent::pause: session.toggle_pause(); break;
        case PageEvent::speed:
            session.change_speed(static_cast<SpeedStep>(std::min(number, static_cast<std::uint32_t>(SpeedStep::turbo))));
            break;
        case PageEvent::phosphor:
            phosphor_ = Colour{static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 8),
                               static_cast<std::uint8_t>(number)};
            stale_ = true;
            present();
            break;
        case PageEvent::keep_frame_at: kept_.push_back({session.pc().card().dot_clock().dots(std::max(0.0, value)), {}}); break;
        case PageEvent::none: break;
        }
        announce();
    }
}

void PageDisplay::present()
{
    if (!stale_ || picture_.bits.empty()) return;
    texels_.resize(static_cast<std::size_t>(picture_.width) * static_cast<std::size_t>(picture_.height));
    expander_.expand(picture_, phosphor_, texels_.data(), picture_.width * static_cast<int>(sizeof(std::uint32_t)));
    page_show(texels_.data(), picture_.width, picture_.height, static_cast<double>(frame_number_));
    stale_ = false;
}

void PageDisplay::announce()
{
    const char* state = status_.ended ? "ended" : status_.paused ? "paused" : "running";
    const std::string status = status_.ended ? std::string("ended") : running_status(status_);
    const int phosphor = phosphor_.red << 16 | phosphor_.green << 8 | phosphor_.blue;
    const int speed = static_cast<int>(status_.speed);
    const std::string said = status + '/' + std::to_string(speed) + '/' + std::to_string(phosphor);
    if (said == announced_) return;
    announced_ = said;
    page_announce(state, status.c_str(), speed, phosphor);
}

}  // namespace frontends
