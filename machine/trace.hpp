#pragma once
// The adapter trace: one line an event, as `docs/trace-format.md` lays down.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "seam/pc.hpp"

namespace machine {

class TraceWriter {
public:
    // Writes to `file`, which the writer does not own; the header comes first.
    explicit TraceWriter(std::FILE* file);
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;
    ~TraceWriter();

    void port_write(std::uint16_t port, std::uint8_t value);
    void port_read(std::uint16_t port, std::uint8_t value);
    void page1_access(pc::PageAccess kind, std::uint16_t offset, std::uint8_t mask);
    void zero_words(std::uint16_t offset, std::uint16_t count);
    void set_video_mode(std::uint8_t mode);
    void set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column);
    void key_check(bool waiting);
    void key_read(std::uint16_t keystroke);
    void busy_wait(std::uint16_t counts);
    void print(std::string_view text);

    // Sends what is buffered to the file; false once any write has failed.
    bool flush();

private:
    // Each line is written straight into the buffer, which always has room
    // for a line of any event but a print; a print makes its own room.
    void make_room(std::size_t bytes);
    void put(std::string_view text)
    {
        std::memcpy(end_, text.data(), text.size());
        end_ += text.size();
    }
    void put_hex(std::uint32_t value, int digits);
    void end_line();

    std::FILE* file_;
    std::vector<char> buffer_;
    char* end_;  // where the next line goes in `buffer_`
    bool failed_ = false;
};

}  // namespace machine
