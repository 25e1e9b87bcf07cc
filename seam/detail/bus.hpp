#pragma once
// The inline half of the seam: the state the pixel path reads, which only the
// machine fills in, so that a pixel write costs no call and no lookup.
#include <cstddef>
#include <cstdint>

namespace pc {

enum class PageAccess : std::uint8_t { or_mask, and_not_mask, test };

namespace detail {

inline constexpr std::size_t work_kinds = 3;
inline constexpr std::uint32_t no_port = 0x10000;  // no 16-bit port has this number

struct Bus {
    // The emulated clock: processor cycles since power-on, and the reading at
    // which the machine must next act (a frame's end, a look at the wall clock).
    std::uint64_t cycles = 0;
    std::uint64_t deadline = 0;

    // The card's page 1 as the processor sees it, followed by 32 KiB that
    // takes a page 1 run's writes past the page unseen.
    std::uint8_t* page1 = nullptr;
    std::uint32_t direct_limit = 0;  // 8000h while page 1 is mapped and untraced, else 0
    std::uint32_t byte_access_cycles = 1;
    std::uint32_t work_cycles[work_kinds] = {};

    // A port whose value follows from the clock alone, read inline while
    // nothing traces it: `inside_value` while the clock lies in
    // [window_start, window_end), else `outside_value`.
    std::uint32_t timed_port = no_port;
    std::uint32_t timed_port_cycles = 0;
    std::uint64_t window_start = 0, window_end = 0;
    std::uint8_t inside_value = 0, outside_value = 0;
};
extern Bus bus;

// Out of line: the machine catches up with its clock (frames, input, pacing).
void reach_deadline();
// Out of line: a page 1 access the inline path does not make itself, one that
// is traced or reaches past the page; returns the byte read.
std::uint8_t access_page1(PageAccess kind, std::uint16_t offset, std::uint8_t mask);
// A page 1 run's countdown view of the clock: the cycles left before the
// deadline, less one, so that the charge that reaches it is the one that
// borrows. The seam's clock stands still while the run lasts and is set from
// the countdown when it ends. A run that is not direct has nothing left and
// charges an access one, so that every access and every charge of work
// comes to the machine.
struct RunCountdown {
    std::uint64_t cycles_left;
    std::uint64_t byte_access_cycles;
};

inline RunCountdown start_page1_run()
{
    // The machine keeps the deadline ahead of the clock between accesses.
    if (bus.direct_limit != 0) return {bus.deadline - bus.cycles - 1, bus.byte_access_cycles};
    return {0, 1};
}

inline void end_page1_run(std::uint64_t cycles_left)
{
    if (bus.direct_limit != 0) bus.cycles = bus.deadline - 1 - cycles_left;
}

// Out of line, for a page 1 run: an access or a charge of work made by the
// machine, in a run that is not direct as the inline path makes it, in a
// direct one the access or charge that reached the deadline, after which the
// machine catches up; then the run goes on from a countdown afresh.
RunCountdown access_page1_in_run(PageAccess kind, std::uint16_t offset, std::uint8_t mask, std::uint64_t cycles_left);
RunCountdown spend_in_run(Work work, std::uint64_t cycles_left);
// Out of line: a port read the inline path does not make itself.
std::uint8_t read_port(std::uint16_t port);

inline void advance(std::uint64_t cycles)
{
    // Loaded on its own, not folded into the add: on the x86 cores measured the
    // folded form makes the store-to-load chain of a polling loop twice as slow.
    std::uint64_t now = bus.cycles;
    asm("" : "+r"(now));
    now += cycles;
    bus.cycles = now;
    if (now >= bus.deadline) reach_deadline();
}

}  // namespace detail

inline void spend(Work work) { detail::advance(detail::bus.work_cycles[static_cast<std::size_t>(work)]); }

inline void or_page1(std::uint16_t offset, std::uint8_t mask)
{
    if (offset < detail::bus.direct_limit) detail::bus.page1[offset] |= mask;
    else detail::access_page1(PageAccess::or_mask, offset, mask);
    detail::advance(detail::bus.byte_access_cycles);
}

inline void and_not_page1(std::uint16_t offset, std::uint8_t mask)
{
    if (offset < detail::bus.direct_limit) detail::bus.page1[offset] &= static_cast<std::uint8_t>(~mask);
    else detail::access_page1(PageAccess::and_not_mask, offset, mask);
    detail::advance(detail::bus.byte_access_cycles);
}

inline std::uint8_t test_page1(std::uint16_t offset, std::uint8_t mask)
{
    const std::uint8_t value = offset < detail::bus.direct_limit ? detail::bus.page1[offset]
                                                                 : detail::access_page1(PageAccess::test, offset, mask);
    detail::advance(detail::bus.byte_access_cycles);
    return static_cast<std::uint8_t>(value & mask);
}

inline std::uint8_t port_read(std::uint16_t port)
{
    using detail::bus;
    if (port != bus.timed_port) return detail::read_port(port);
    detail::advance(bus.timed_port_cycles);
    const bool inside = bus.cycles >= bus.window_start && bus.cycles < bus.window_end;
    return inside ? bus.inside_value : bus.outside_value;
}

class PortPoll {
public:
    explicit PortPoll(std::uint16_t port) : port_(port) { start(); }
    PortPoll(const PortPoll&) = delete;
    PortPoll& operator=(const PortPoll&) = delete;
    ~PortPoll() { detail::bus.cycles = base_cycles_ - cycles_left_; }

    std::uint8_t read()
    {
        if (__builtin_expect(cycles_left_ >= read_cycles_, 1)) {
            cycles_left_ -= read_cycles_;
            return value_;
        }
        return read_at_change();
    }

private:
    // A countdown view of the clock while the port's value cannot change:
    // the clock is `base_cycles_` less the cycles left, and a read that costs
    // more than is left is the first that may find another value or reach
    // the deadline. A port not read inline has nothing left and costs one, so
    // that every read is made the usual way.
    void start()
    {
        using detail::bus;
        const std::uint64_t now = bus.cycles;
        if (port_ != bus.timed_port) {
            base_cycles_ = now;
            cycles_left_ = 0;
            read_cycles_ = 1;
            return;
        }
        const std::uint64_t edge = now < bus.window_start ? bus.window_start
                                   : now < bus.window_end  ? bus.window_end
                                                           : bus.deadline;
        // The machine keeps the deadline ahead of the clock between reads.
        base_cycles_ = (edge < bus.deadline ? edge : bus.deadline) - 1;
        cycles_left_ = base_cycles_ - now;
        read_cycles_ = bus.timed_port_cycles;
        value_ = now >= bus.window_start && now < bus.window_end ? bus.inside_value : bus.outside_value;
    }
    // The read made the usual way from the clock as it stood before it.
    std::uint8_t read_at_change()
    {
        detail::bus.cycles = base_cycles_ - cycles_left_;
        const std::uint8_t value = port_read(port_);
        start();
        return value;
    }

    std::uint16_t port_;
    std::uint8_t value_ = 0;
    std::uint64_t base_cycles_;
    std::uint64_t cycles_left_;
    std::uint64_t read_cycles_;
};

class Page1Run {
public:
    Page1Run() { load(detail::start_page1_run()); }
    Page1Run(const Page1Run&) = delete;
    Page1Run& operator=(const Page1Run&) = delete;
    ~Page1Run() { detail::end_page1_run(cycles_left_); }

    // The clock is charged first, so that the bytes written inline need no
    // bounds test: the machine's page 1 is followed by 32 KiB where a write
    // past the page lands unseen, and a run that is not direct makes every
    // access and every charge through the machine.
    void or_byte(std::uint16_t offset, std::uint8_t mask)
    {
        if (charge(byte_access_cycles_)) [[unlikely]] return access_at_deadline(PageAccess::or_mask, offset, mask);
        or_charged_byte(offset, mask);
    }
    void and_not_byte(std::uint16_t offset, std::uint8_t mask)
    {
        if (charge(byte_access_cycles_)) [[unlikely]] return access_at_deadline(PageAccess::and_not_mask, offset, mask);
        and_not_charged_byte(offset, mask);
    }
    // Of `wanted` accesses, those that come before the one that reaches the
    // deadline, charged at once: a loop makes them by the charged writes
    // below, with no test of the clock, and the next by the usual ones. A run
    // that is not direct has none.
    std::uint64_t charge_accesses(std::uint64_t wanted)
    {
        const std::uint64_t before_deadline = cycles_left_ / byte_access_cycles_;
        const std::uint64_t count = wanted < before_deadline ? wanted : before_deadline;
        cycles_left_ -= count * byte_access_cycles_;
        return count;
    }
    void or_charged_byte(std::uint16_t offset, std::uint8_t mask) { page1_[offset] |= mask; }
    void and_not_charged_byte(std::uint16_t offset, std::uint8_t mask)
    {
        page1_[offset] &= static_cast<std::uint8_t>(~mask);
    }
    // Processor work of one kind done during the run.
    void spend(Work work)
    {
        if (charge(detail::bus.work_cycles[static_cast<std::size_t>(work)])) [[unlikely]] spend_at_deadline(work);
    }

private:
    bool charge(std::uint64_t cycles)
    {
        std::uint64_t left = 0;
        const bool reached = __builtin_sub_overflow(cycles_left_, cycles, &left);
        cycles_left_ = left;
        return reached;
    }
    void load(detail::RunCountdown countdown)
    {
        page1_ = detail::bus.page1;
        const auto [cycles_left, byte_access_cycles] = countdown;
        cycles_left_ = cycles_left;
        byte_access_cycles_ = byte_access_cycles;
    }
    // Out of line, so that the loop keeps its registers.
    void access_at_deadline(PageAccess kind, std::uint16_t offset, std::uint8_t mask)
    {
        load(detail::access_page1_in_run(kind, offset, mask, cycles_left_));
    }
    void spend_at_deadline(Work work) { load(detail::spend_in_run(work, cycles_left_)); }

    std::uint8_t* page1_;
    std::uint64_t cycles_left_;
    std::uint64_t byte_access_cycles_;
};

}  // namespace pc
