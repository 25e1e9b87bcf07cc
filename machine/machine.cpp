#include "machine/machine.hpp"

#include <cstdlib>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "seam/pc.hpp"

namespace machine {

namespace {

Machine* installed = nullptr;

constexpr std::uint32_t no_timed_port = 0x10000;  // no 16-bit port has this number
// At host speed the clock counts operations; the wall clock is read this often.
constexpr std::uint64_t host_operations_per_look = 4096;
// A real-time run that falls this far behind the wall clock lets the lag stand
// instead of rushing to catch up.
constexpr auto greatest_catch_up = std::chrono::milliseconds(250);

__extension__ typedef unsigned __int128 u128;

void write_stdout(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

Machine::Machine(Speed speed, Pacing pacing)
    : speed_(speed), pacing_(pacing), processor_(processor_for(speed)), console_(write_stdout),
      wall_origin_(std::chrono::steady_clock::now())
{
    if (installed != nullptr) {
        std::fputs("hgcdemo: a second machine was built while one is installed\n", stderr);
        std::abort();
    }
    installed = this;
    pc::bus = {};
    pc::bus.byte_access_cycles = processor_.costs.byte_access;
    pc::bus.timed_port_cycles = processor_.costs.port_read;
    pc::bus.inside_value = card_.read_port(Card::status_port, true);
    pc::bus.outside_value = card_.read_port(Card::status_port, false);
    std::memcpy(pc::bus.work_cycles, processor_.costs.work, sizeof pc::bus.work_cycles);
    bios_.set_video_mode(Bios::monochrome_text_mode);  // as the BIOS leaves the card at boot
    update_bus_mapping();
    start_frame(0);
    set_deadline(speed_ == Speed::host ? host_operations_per_look : dots_to_cycles(timing_.length));
}

Machine::~Machine()
{
    installed = nullptr;
    pc::bus = {};
}

void Machine::set_trace(TraceWriter* trace)
{
    trace_ = trace;
    update_bus_mapping();
}

void Machine::type_after_empty_answers(std::uint64_t empty_answers, Keystroke keystroke)
{
    scripted_after_ = empty_answers;
    scripted_key_ = keystroke;
}

std::uint64_t Machine::cycles() const
{
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(deadline_) - pc::bus.until_deadline);
}

void Machine::set_deadline(std::uint64_t cycles_at)
{
    const std::uint64_t now = cycles();
    deadline_ = cycles_at;
    pc::bus.until_deadline = static_cast<std::int64_t>(cycles_at - now);
    update_sync_window();
}

// The vertical sync as the seam reads the status port inline: the readings of
// until_deadline during which the clock lies in the sync.
void Machine::update_sync_window()
{
    pc::bus.window_high = static_cast<std::int64_t>(deadline_ - vsync_start_cycles_);
    pc::bus.window_low = static_cast<std::int64_t>(deadline_ - vsync_end_cycles_);
}

std::uint64_t Machine::now_dots() const
{
    return speed_ == Speed::host ? wall_dots() : cycles_to_dots(cycles());
}

std::uint64_t Machine::wall_dots() const
{
    const auto elapsed = std::chrono::steady_clock::now() - wall_origin_;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    return static_cast<std::uint64_t>(ns) * (Card::dot_clock_hz / 1'000'000) / 1000;
}

std::uint64_t Machine::dots_to_cycles(std::uint64_t dots) const
{
    // Rounded up: the first clock reading at which that many dots have passed.
    const u128 numerator = static_cast<u128>(dots) * processor_.hz_numerator;
    const u128 denominator = static_cast<u128>(Card::dot_clock_hz) * processor_.hz_denominator;
    return static_cast<std::uint64_t>((numerator + denominator - 1) / denominator);
}

std::uint64_t Machine::cycles_to_dots(std::uint64_t cycles) const
{
    const u128 numerator = static_cast<u128>(cycles) * Card::dot_clock_hz * processor_.hz_denominator;
    return static_cast<std::uint64_t>(numerator / processor_.hz_numerator);
}

void Machine::reach_deadline()
{
    if (speed_ == Speed::host) {
        catch_up(wall_dots());
        set_deadline(cycles() + host_operations_per_look);
        return;
    }
    catch_up(cycles_to_dots(cycles()));
    set_deadline(dots_to_cycles(frame_start_dots_ + timing_.length));
}

void Machine::catch_up(std::uint64_t dots)
{
    while (dots >= frame_start_dots_ + timing_.length) finish_frame();
}

void Machine::finish_frame()
{
    const std::uint64_t end = frame_start_dots_ + timing_.length;
    ++frames_finished_;
    if (!observers_.empty()) {
        card_.scan_out(picture_);
        const Frame frame{picture_, frames_finished_, end, card_.graphics(), card_.video_enabled()};
        for (FrameObserver* observer : observers_) observer->on_frame(frame);
    }
    if (key_source_ != nullptr) key_source_->deliver_keys(keyboard_);
    if (pacing_ == Pacing::real_time && speed_ != Speed::host) pace_to(end);
    start_frame(end);
}

void Machine::start_frame(std::uint64_t start_dots)
{
    frame_start_dots_ = start_dots;
    timing_ = card_.frame_timing();
    if (speed_ == Speed::host) return;
    vsync_start_cycles_ = dots_to_cycles(start_dots + timing_.vsync_start);
    vsync_end_cycles_ = dots_to_cycles(start_dots + timing_.vsync_end);
    update_sync_window();
}

void Machine::pace_to(std::uint64_t dots)
{
    const auto due = wall_origin_ + std::chrono::nanoseconds(dots * 1000 / (Card::dot_clock_hz / 1'000'000));
    const auto now = std::chrono::steady_clock::now();
    if (due > now) std::this_thread::sleep_until(due);
    else if (now - due > greatest_catch_up) wall_origin_ += now - due;
}

bool Machine::in_vertical_sync()
{
    if (speed_ == Speed::host) {
        const std::uint64_t now = wall_dots();
        catch_up(now);
        const std::uint64_t position = now - frame_start_dots_;
        return position >= timing_.vsync_start && position < timing_.vsync_end;
    }
    const std::uint64_t now = cycles();
    return now >= vsync_start_cycles_ && now < vsync_end_cycles_;
}

// Untraced accesses inside a mapped page 1 are made inline by the seam; the
// rest come to `access_page1`.
void Machine::update_bus_mapping()
{
    mapped_page1_ = card_.mapped_page1();
    pc::bus.page1 = mapped_page1_;
    pc::bus.direct_limit = mapped_page1_ != nullptr && trace_ == nullptr ? Card::page_size : 0;
    // At host speed the sync follows the wall clock, which only the machine reads.
    const bool status_inline = trace_ == nullptr && speed_ != Speed::host;
    pc::bus.timed_port = status_inline ? Card::status_port : no_timed_port;
}

std::uint8_t Machine::access_page1(char kind, std::uint16_t offset, std::uint8_t mask)
{
    std::uint8_t value = 0xFF;  // nothing drives the bus past page 1
    if (mapped_page1_ != nullptr && offset < Card::page_size) {
        std::uint8_t& byte = mapped_page1_[offset];
        if (kind == 'o') byte |= mask;
        else if (kind == 'a') byte &= static_cast<std::uint8_t>(~mask);
        value = byte;
    }
    if (trace_ != nullptr) trace_->page1_access(kind, offset, mask);
    return value;
}

// The string store clears as it goes, a slice at a time, so that a frame
// that ends during a clear shows it part done. A store past the end of the
// segment wraps to its start, and bytes past page 1 reach no card memory.
void Machine::store_zero_words(std::uint16_t offset, std::uint16_t count)
{
    constexpr std::uint32_t words_per_slice = 64;
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t slice = std::min<std::uint32_t>(words_per_slice, count - done);
        const std::uint32_t first = offset + 2 * done;
        if (mapped_page1_ != nullptr && first + 2 * slice <= Card::page_size) {
            std::memset(mapped_page1_ + first, 0, 2 * slice);
        } else {
            for (std::uint32_t byte = first; byte < first + 2 * slice; ++byte) {
                const auto address = static_cast<std::uint16_t>(byte);
                if (mapped_page1_ != nullptr && address < Card::page_size) mapped_page1_[address] = 0;
            }
        }
        done += slice;
        pc::advance(static_cast<std::uint64_t>(slice) * processor_.costs.zero_word);
    }
    if (trace_ != nullptr) trace_->zero_words(offset, count);
}

void Machine::port_write(std::uint16_t port, std::uint8_t value)
{
    pc::advance(processor_.costs.port_write);
    card_.write_port(port, value);
    if (port == Card::config_port) update_bus_mapping();
    if (trace_ != nullptr) trace_->port_write(port, value);
}

std::uint8_t Machine::port_read(std::uint16_t port)
{
    pc::advance(processor_.costs.port_read);
    const std::uint8_t value = card_.read_port(port, port == Card::status_port && in_vertical_sync());
    if (trace_ != nullptr) trace_->port_read(port, value);
    return value;
}

void Machine::bios_set_video_mode(std::uint8_t mode)
{
    bios_.set_video_mode(mode);  // the screen goes dark as the call begins
    pc::advance(processor_.costs.bios_set_mode);
    if (trace_ != nullptr) trace_->set_video_mode(mode);
}

void Machine::bios_set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column)
{
    pc::advance(processor_.costs.bios_set_cursor);
    bios_.set_cursor(page, row, column);
    if (trace_ != nullptr) trace_->set_cursor(page, row, column);
}

bool Machine::bios_key_waiting()
{
    pc::advance(processor_.costs.bios_keyboard);
    if (scripted_key_ && empty_answers_ == scripted_after_) {
        keyboard_.type(*scripted_key_);
        scripted_key_.reset();
    }
    const bool waiting = bios_.key_waiting();
    if (!waiting) ++empty_answers_;
    if (trace_ != nullptr) trace_->key_check(waiting);
    return waiting;
}

std::uint16_t Machine::bios_read_key()
{
    pc::advance(processor_.costs.bios_keyboard);
    // As the BIOS does, waits for a keystroke when none is there.
    while (!bios_.key_waiting()) pc::advance(processor_.costs.bios_keyboard);
    const std::uint16_t keystroke = bios_.read_key()->word();
    if (trace_ != nullptr) trace_->key_read(keystroke);
    return keystroke;
}

void Machine::console_write(const char* text)
{
    const std::string_view view(text);
    pc::advance(view.size() * processor_.costs.console_character);
    if (trace_ != nullptr) trace_->print(view);
    console_(view);
}

void Machine::busy_wait_done(std::uint16_t counts)
{
    pc::advance(static_cast<std::uint64_t>(counts) * processor_.costs.busy_wait_count);
    if (trace_ != nullptr) trace_->busy_wait(counts);
}

}  // namespace machine

// The seam, served by the installed machine.
namespace pc {

Bus bus;

void reach_deadline() { machine::installed->reach_deadline(); }
std::uint8_t access_page1(char kind, std::uint16_t offset, std::uint8_t mask)
{
    return machine::installed->access_page1(kind, offset, mask);
}
void store_zero_words(std::uint16_t offset, std::uint16_t count) { machine::installed->store_zero_words(offset, count); }
void port_write(std::uint16_t port, std::uint8_t value) { machine::installed->port_write(port, value); }
std::uint8_t read_port_through_machine(std::uint16_t port) { return machine::installed->port_read(port); }
void bios_set_video_mode(std::uint8_t mode) { machine::installed->bios_set_video_mode(mode); }
void bios_set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column)
{
    machine::installed->bios_set_cursor(page, row, column);
}
bool bios_key_waiting() { return machine::installed->bios_key_waiting(); }
std::uint16_t bios_read_key() { return machine::installed->bios_read_key(); }
void console_write(const char* text) { machine::installed->console_write(text); }
void busy_wait_done(std::uint16_t counts) { machine::installed->busy_wait_done(counts); }

}  // namespace pc
