// The seam's port and memory services: every port and page 1 access the
// program makes that the inline path leaves to the machine, decoded here.
#include <algorithm>
#include <cstring>

#include "machine/detail/services.hpp"
#include "seam/pc.hpp"

namespace pc {

using machine::Card;
using machine::detail::installed_machine;

void port_write(std::uint16_t port, std::uint8_t value)
{
    const auto pc = installed_machine();
    detail::advance(pc.costs().port_write);
    pc.card().write_port(port, value);
    if (port == card_port::config_switch) pc.update_bus_mapping();
    if (pc.trace() != nullptr) pc.trace()->port_write(port, value);
}

namespace detail {

std::uint8_t read_port(std::uint16_t port)
{
    const auto pc = installed_machine();
    advance(pc.costs().port_read);
    const bool status = port == card_port::status;
    if (status) pc.before_status_read();
    const std::uint8_t value = pc.card().read_port(port, status && pc.in_vertical_sync());
    if (pc.trace() != nullptr) pc.trace()->port_read(port, value);
    return value;
}

std::uint8_t access_page1(PageAccess kind, std::uint16_t offset, std::uint8_t mask)
{
    const auto pc = installed_machine();
    std::uint8_t value = 0xFF;  // nothing drives the bus past page 1
    if (std::uint8_t* page1 = pc.card().mapped_page1(); page1 != nullptr && offset < Card::page_size) {
        std::uint8_t& byte = page1[offset];
        if (kind == PageAccess::or_mask) byte |= mask;
        else if (kind == PageAccess::and_not_mask) byte &= static_cast<std::uint8_t>(~mask);
        value = byte;
        if (machine::WriteWatcher* watcher = pc.write_watcher(); watcher != nullptr && kind != PageAccess::test)
            watcher->on_write(Card::page_size + offset,
                              kind == PageAccess::or_mask ? machine::WriteKind::set_bits : machine::WriteKind::clear_bits);
    }
    if (pc.trace() != nullptr) pc.trace()->page1_access(kind, offset, mask);
    return value;
}

RunCountdown access_page1_in_run(PageAccess kind, std::uint16_t offset, std::uint8_t mask, std::uint64_t cycles_left)
{
    const bool direct = bus.direct_limit != 0;
    end_page1_run(cycles_left);
    access_page1(kind, offset, mask);
    if (direct) reach_deadline();
    else advance(bus.byte_access_cycles);
    return start_page1_run();
}

RunCountdown spend_in_run(Work work, std::uint64_t cycles_left)
{
    const bool direct = bus.direct_limit != 0;
    end_page1_run(cycles_left);
    if (direct) reach_deadline();
    else spend(work);
    return start_page1_run();
}

}  // namespace detail

namespace {

// The bytes [first, first + count) of page 1 a slice of a string store
// cleared, wrapping as the store does, told to a watcher.
void tell_zeroed(machine::WriteWatcher& watcher, std::uint32_t first, std::uint32_t count)
{
    for (std::uint32_t byte = first; byte < first + count; ++byte) {
        const auto address = static_cast<std::uint16_t>(byte);
        if (address < Card::page_size) watcher.on_write(Card::page_size + address, machine::WriteKind::zero);
    }
}

}  // namespace

// The string store clears as it goes, a slice at a time, so that a frame
// that ends during a clear shows it part done. A store past the end of the
// segment wraps to its start, and bytes past page 1 reach no card memory.
void store_zero_words(std::uint16_t offset, std::uint16_t count)
{
    constexpr std::uint32_t words_per_slice = 64;
    const auto pc = installed_machine();
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t slice = std::min<std::uint32_t>(words_per_slice, count - done);
        const std::uint32_t first = offset + 2 * done;
        std::uint8_t* page1 = pc.card().mapped_page1();
        if (page1 != nullptr && first + 2 * slice <= Card::page_size) {
            std::memset(page1 + first, 0, 2 * slice);
        } else {
            for (std::uint32_t byte = first; byte < first + 2 * slice; ++byte) {
                const auto address = static_cast<std::uint16_t>(byte);
                if (page1 != nullptr && address < Card::page_size) page1[address] = 0;
            }
        }
        // Asked each slice: a front end may stop watching at a frame's end inside the store.
        if (machine::WriteWatcher* watcher = pc.write_watcher(); watcher != nullptr && page1 != nullptr) [[unlikely]]
            tell_zeroed(*watcher, first, 2 * slice);
        done += slice;
        detail::advance(static_cast<std::uint64_t>(slice) * pc.costs().zero_word);
    }
    if (pc.trace() != nullptr) pc.trace()->zero_words(offset, count);
}

}  // namespace pc
