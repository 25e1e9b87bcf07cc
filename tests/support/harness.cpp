/*
 * Runs a machine whose trace goes to a memory stream and whose console text goes to a string, and
 * lets tests read both along with the pixels in card memory. events returns the trace lines past
 * consumed_, a mark that forget_events moves to the current end.
 */
#include "tests/support/harness.hpp"

#include <cstdlib>
#include <string_view>

#include "driver/program.hpp"
#include "seam/pc.hpp"
#include "tests/support/reference.hpp"

namespace test_support {

TracedMachine::TracedMachine(machine::Speed speed) : pc_(speed, machine::Pacing::fast, load_program)
{
    pc::port_write(card_port::config_switch, card_port::allow_graphics | card_port::allow_page1);
    // The stream may move its buffer as it grows, and buffer_ and size_ are current only after a
    // flush, so readers flush first and keep no views into it.
    file_ = open_memstream(&buffer_, &size_);
    pc_.trace_to(file_);
    pc_.set_console([this](std::string_view text) { console_.append(text); });
}

TracedMachine::~TracedMachine()
{
    // The machine must let go of the stream before it is closed; the buffer is freed last, since
    // fclose still updates it.
    pc_.trace_to(nullptr);
    std::fclose(file_);
    std::free(buffer_);
}

std::vector<std::string> TracedMachine::events()
{
    pc_.flush_trace();
    std::vector<std::string> lines;
    std::string_view text(buffer_, size_);
    // consumed_ stays put here, so a second call returns the same lines again.
    text.remove_prefix(consumed_);
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (line.empty() || line.front() != '#') lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

void TracedMachine::forget_events()
{
    pc_.flush_trace();
    consumed_ = size_;
}

bool TracedMachine::lit(int x, int y) const
{
    const auto& card = pc_.card();
    return (card.memory()[machine::Card::page_size + offset_of(x, y)] & mask_of(x)) != 0;
}

std::size_t TracedMachine::lit_count() const
{
    std::size_t count = 0;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) count += lit(x, y) ? 1 : 0;
    return count;
}

std::vector<std::string> page_events(const std::vector<std::string>& events)
{
    std::vector<std::string> page;
    // The trailing space makes the whole kind match; "zero" events are left out.
    for (const std::string& event : events)
        if (event.starts_with("or ") || event.starts_with("and ") || event.starts_with("test ")) page.push_back(event);
    return page;
}

}  // namespace test_support
