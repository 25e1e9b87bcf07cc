#include "machine/machine.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <utility>

#include "machine/detail/same_bytes.hpp"
#include "machine/detail/services.hpp"
#include "machine/host_wait.hpp"
#include "machine/processor.hpp"
#include "machine/trace.hpp"
#include "seam/pc.hpp"

namespace machine {

namespace {

Machine* installed = nullptr;

using pc::detail::bus;

// At host speed the clock counts operations and is pulled up to the wall
// clock this often.
constexpr std::uint64_t host_operations_per_look = 4096;
constexpr std::uint64_t nanoseconds_per_second = 1'000'000'000;
// A real-time run that falls this far behind the wall clock lets the lag stand
// instead of rushing to catch up.
constexpr auto greatest_catch_up = std::chrono::milliseconds(250);

__extension__ typedef unsigned __int128 u128;

// Emulated time in dot-clock ticks as wall-clock time.
std::chrono::nanoseconds dots_duration(std::uint64_t dots, DotClock clock)
{
    const u128 nanoseconds = static_cast<u128>(dots) * nanoseconds_per_second / clock.hz();
    return std::chrono::nanoseconds(static_cast<std::int64_t>(nanoseconds));
}

void write_stdout(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

bool Frame::changed() const { return std::any_of(changed_rows.begin(), changed_rows.end(), [](auto row) { return row != 0; }); }

namespace detail {

Services installed_machine() { return Services(*installed); }

const Costs& Services::costs() const { return pc_.processor_->costs; }

}  // namespace detail

Machine::Machine(Speed speed, Pacing pacing, ProgramLoader load_program, DotClock dot_clock)
    : speed_(speed), pacing_(pacing), processor_(&processor_for(speed)), load_program_(std::move(load_program)),
      card_(dot_clock), console_(write_stdout)
{
    if (installed != nullptr) {
        std::fputs("hgcdemo: a second machine was built while one is installed\n", stderr);
        std::abort();
    }
    installed = this;
    power_on();
}

Machine::~Machine()
{
    installed = nullptr;
    bus = {};
}

void Machine::power_on()
{
    card_ = Card{card_.dot_clock()};
    keyboard_ = Keyboard{};
    bios_.power_on();
    frames_finished_ = 0;
    last_frame_end_dots_ = 0;
    base_cycles_ = base_dots_ = 0;
    anchor_wall_clock(0);
    after_program_ = false;

    bus = {};
    last_status_in_sync_ = false;
    load_costs();
    bus.inside_value = card_.read_port(card_port::status, true);
    bus.outside_value = card_.read_port(card_port::status, false);
    bios_.set_video_mode(Bios::monochrome_text_mode);  // as the BIOS leaves the card at boot
    update_bus_mapping();
    start_frame(0);
    set_next_deadline();
    if (load_program_) load_program_();
}

void Machine::load_costs()
{
    bus.byte_access_cycles = processor_->costs.byte_access;
    bus.timed_port_cycles = processor_->costs.port_read;
    std::memcpy(bus.work_cycles, &processor_->costs.work, sizeof bus.work_cycles);
}

void Machine::set_pace(Pace pace)
{
    pacing_ = pace.pacing;
    slowdown_ = std::max(1u, pace.slowdown);
    if (pace.speed == speed_) {
        anchor_wall_clock(cycles_to_dots(bus.cycles));
        return;
    }
    const Speed speed = pace.speed;
    const std::uint64_t now_dots = cycles_to_dots(bus.cycles);
    base_cycles_ = bus.cycles;
    base_dots_ = now_dots;
    speed_ = speed;
    processor_ = &processor_for(speed);
    load_costs();
    update_bus_mapping();
    anchor_wall_clock(now_dots);
    // The sync window and the deadline as readings of the clock at the new rate.
    start_frame(frame_start_dots_);
    set_next_deadline();
}

void Machine::before_status_read()
{
    if (speed_ != Speed::host) return;
    const bool in_sync = in_vertical_sync();
    if (in_sync == last_status_in_sync_) {
        // The next edge: the sync's start, its end, or failing both the frame's end.
        const std::uint64_t edge = bus.cycles < bus.window_start ? bus.window_start
                                   : bus.cycles < bus.window_end  ? bus.window_end
                                                                  : dots_to_cycles(frame_start_dots_ + timing_.length);
        wait_until(wall_time_of(cycles_to_dots(edge)));
        bus.cycles = std::max(bus.cycles, edge);
        if (bus.cycles >= bus.deadline) reach_deadline();
    }
    last_status_in_sync_ = in_vertical_sync();
}

// From here the wall clock and the emulated time go on together.
void Machine::anchor_wall_clock(std::uint64_t dots)
{
    wall_origin_ = std::chrono::steady_clock::now();
    wall_origin_dots_ = dots;
}

std::chrono::steady_clock::time_point Machine::wall_time_of(std::uint64_t dots) const
{
    const std::uint64_t since = dots > wall_origin_dots_ ? dots - wall_origin_dots_ : 0;
    return wall_origin_ + dots_duration(since * slowdown_, card_.dot_clock());
}

void Machine::trace_to(std::FILE* file)
{
    if (file != nullptr) trace_ = std::make_unique<TraceWriter>(file);
    else trace_.reset();
    update_bus_mapping();
}

bool Machine::flush_trace() { return trace_ == nullptr || trace_->flush(); }

void Machine::before_key_check()
{
    for (KeySource* source : key_sources_) source->before_key_check(keyboard_);
}

std::uint64_t Machine::cycles() const { return bus.cycles; }

std::uint64_t Machine::now_dots() const { return cycles_to_dots(bus.cycles); }

std::uint64_t Machine::wall_cycles() const
{
    const auto elapsed = std::chrono::steady_clock::now() - wall_origin_;
    const auto ns = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    const u128 dots = static_cast<u128>(ns) * card_.dot_clock().hz() / (static_cast<u128>(nanoseconds_per_second) * slowdown_);
    return dots_to_cycles(wall_origin_dots_ + static_cast<std::uint64_t>(dots));
}

// The processor's cycles and the card's dots, counted from where the
// processor last changed.
std::uint64_t Machine::dots_to_cycles(std::uint64_t dots) const
{
    if (dots <= base_dots_) return base_cycles_;
    // Rounded up: the first clock reading at which that many dots have passed.
    const u128 numerator = static_cast<u128>(dots - base_dots_) * processor_->hz_numerator;
    const u128 denominator = static_cast<u128>(card_.dot_clock().hz()) * processor_->hz_denominator;
    return base_cycles_ + static_cast<std::uint64_t>((numerator + denominator - 1) / denominator);
}

std::uint64_t Machine::cycles_to_dots(std::uint64_t cycles) const
{
    const u128 numerator = static_cast<u128>(cycles - base_cycles_) * card_.dot_clock().hz() * processor_->hz_denominator;
    return base_dots_ + static_cast<std::uint64_t>(numerator / processor_->hz_numerator);
}

void Machine::reach_deadline()
{
    // The host's operations take its own time: its clock is never behind the wall clock.
    if (speed_ == Speed::host) bus.cycles = std::max(bus.cycles, wall_cycles());
    catch_up(cycles_to_dots(bus.cycles));
    set_next_deadline();
}

// The end of the frame under way, and at host speed the next look at the wall clock.
void Machine::set_next_deadline()
{
    const std::uint64_t frame_end = dots_to_cycles(frame_start_dots_ + timing_.length);
    bus.deadline = speed_ == Speed::host ? std::min(bus.cycles + host_operations_per_look, frame_end) : frame_end;
}

void Machine::finish_frame_under_way()
{
    bus.cycles = std::max(bus.cycles, dots_to_cycles(frame_start_dots_ + timing_.length));
    reach_deadline();
}

void Machine::show_frame_after_program()
{
    if (!after_program_) {
        // The wall clock takes up from here: the frame under way is now.
        after_program_ = true;
        anchor_wall_clock(frame_start_dots_);
    }
    finish_frame_under_way();
    pace_to(frame_start_dots_);
}

void Machine::catch_up(std::uint64_t dots)
{
    while (dots >= frame_start_dots_ + timing_.length) finish_frame();
}

void Machine::finish_frame()
{
    const std::uint64_t end = frame_start_dots_ + timing_.length;
    ++frames_finished_;
    last_frame_end_dots_ = end;
    hand_out_last_frame();
    for (KeySource* source : key_sources_) source->deliver_keys(keyboard_);
    if (paused_) hold_while_paused();
    if (pacing_ == Pacing::real_time && speed_ != Speed::host) pace_to(end);
    start_frame(end);
}

void Machine::hand_out_last_frame()
{
    if (observers_.empty()) return;
    const bool wanted = std::any_of(observers_.begin(), observers_.end(), [this](const FrameObserver* observer) {
        return observer->wants_picture(last_frame_end_dots_, card_.video_enabled());
    });
    const bool text_mode = !card_.graphics() && card_.video_enabled();
    if (wanted) {
        scan_out_picture();
        if (text_mode) card_.read_text(text_, frames_finished_);
    } else {
        // Nothing scanned out: the rows count as changed against the last picture handed out.
        changed_rows_.assign(static_cast<std::size_t>(picture_.height), 0);
    }
    const Frame frame{picture_,
                      text_mode ? &text_ : nullptr,
                      changed_rows_,
                      last_frame_end_dots_,
                      frames_finished_,
                      card_.graphics(),
                      card_.video_enabled(),
                      card_.dot_clock(),
                      {std::as_const(card_).memory(), Card::memory_size},
                      wanted};
    for (FrameObserver* observer : observers_) observer->on_frame(frame);
}

// A graphics picture of the last one's size is brought up to date in place,
// in the scan lines whose bytes changed; any other is scanned out afresh and
// compared with the last.
void Machine::scan_out_picture()
{
    if (!picture_has_intense_ && card_.update_graphics(picture_, changed_rows_)) return;
    card_.scan_out(fresh_picture_, frames_finished_);
    find_changed_rows();
    std::swap(picture_, fresh_picture_);
    picture_has_intense_ = card_.video_enabled() && !card_.graphics();  // only text lights the intense level
}

// Of the fresh picture, against the last.
void Machine::find_changed_rows()
{
    const auto rows = static_cast<std::size_t>(fresh_picture_.height);
    changed_rows_.assign(rows, 1);
    if (fresh_picture_.width != picture_.width || fresh_picture_.height != picture_.height) return;
    const auto stride = static_cast<std::size_t>(picture_.stride);
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t at = row * stride;
        changed_rows_[row] = !detail::same_bytes(&fresh_picture_.bits[at], &picture_.bits[at], stride) ||
                             !detail::same_bytes(&fresh_picture_.intense[at], &picture_.intense[at], stride);
    }
}

// The emulated clock stands at the frame's end; the wall clock takes up
// from the moment the run goes on, not from before the pause.
void Machine::hold_while_paused()
{
    while (paused_) {
        for (KeySource* source : key_sources_) source->wait_for_keys();
        for (KeySource* source : key_sources_) source->deliver_keys(keyboard_);
    }
    anchor_wall_clock(frame_start_dots_ + timing_.length);
}

// The frame the registers now describe, and its vertical sync as readings of the clock.
void Machine::start_frame(std::uint64_t start_dots)
{
    frame_start_dots_ = start_dots;
    timing_ = card_.frame_timing();
    bus.window_start = dots_to_cycles(start_dots + timing_.vsync_start);
    bus.window_end = dots_to_cycles(start_dots + timing_.vsync_end);
}

void Machine::pace_to(std::uint64_t dots)
{
    const auto due = wall_time_of(dots);
    const auto now = std::chrono::steady_clock::now();
    if (due > now) rest_until(due);
    else if (now - due > greatest_catch_up) wall_origin_ += now - due;
}

// Past the frame's end, before the machine has caught up, the beam goes on as the frame's layout has it.
Beam Machine::beam() const { return timing_.beam_at((now_dots() - frame_start_dots_) % timing_.length); }

bool Machine::in_vertical_sync() const { return bus.cycles >= bus.window_start && bus.cycles < bus.window_end; }

void Machine::watch_writes(WriteWatcher* watcher)
{
    write_watcher_ = watcher;
    update_bus_mapping();
}

// Untraced, unwatched accesses inside a mapped page 1, and untraced status
// reads, are made inline by the seam; the rest come to the machine, whose
// path charges the same cycles.
void Machine::update_bus_mapping()
{
    bus.page1 = card_.mapped_page1();
    const bool seen = trace_ != nullptr || write_watcher_ != nullptr;
    bus.direct_limit = bus.page1 != nullptr && !seen ? Card::page_size : 0;
    // At host speed the machine sees every status read, to sleep through the waits.
    bus.timed_port = trace_ == nullptr && speed_ != Speed::host ? card_port::status : pc::detail::no_port;
}

}  // namespace machine

namespace pc {

void busy_wait_done(std::uint16_t counts)
{
    const auto pc = machine::detail::installed_machine();
    detail::advance(static_cast<std::uint64_t>(counts) * pc.costs().busy_wait_count);
    if (pc.trace() != nullptr) pc.trace()->busy_wait(counts);
}

namespace detail {

Bus bus;

void reach_deadline() { machine::detail::installed_machine().reach_deadline(); }

}  // namespace detail

}  // namespace pc
