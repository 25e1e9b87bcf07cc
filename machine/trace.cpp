/*
 * Formats each adapter event as one text line with fixed-width lowercase hex, directly in a memory
 * buffer. The event methods append pieces at `end_` with `put` and `put_hex`, then call
 * `end_line`, which passes the buffer to the file once 65536 bytes have gathered. Neither helper
 * checks for space: the buffer's spare tail covers the short lines, and `print` reserves its own.
 */
#include "machine/trace.hpp"

namespace machine {

namespace {
constexpr std::size_t flush_threshold = 1 << 16;
constexpr std::size_t longest_plain_line = 64;  // every event's line but a print's is shorter
constexpr char hex_digits[] = "0123456789abcdef";
}  // namespace

TraceWriter::TraceWriter(std::FILE* file)
    : file_(file), buffer_(flush_threshold + longest_plain_line), end_(buffer_.data())
{
    put("# adapter-trace 1\n");
}

// The file must still be open here. A failure at this point goes unreported, so a caller who needs
// the result calls `flush` first.
TraceWriter::~TraceWriter() { flush(); }

// Fills the digits from the right and drops those beyond the width: 3BAh in three digits stores a,
// b, then 3.
void TraceWriter::put_hex(std::uint32_t value, int digits)
{
    for (int digit = digits - 1; digit >= 0; --digit, value >>= 4) end_[digit] = hex_digits[value & 0xF];
    end_ += digits;
}

void TraceWriter::end_line()
{
    *end_++ = '\n';
    // Tested after every line, so the next starts with at most 65535 bytes used and at least 65
    // free.
    if (static_cast<std::size_t>(end_ - buffer_.data()) >= flush_threshold) flush();
}

void TraceWriter::make_room(std::size_t bytes)
{
    if (static_cast<std::size_t>(buffer_.data() + buffer_.size() - end_) >= bytes) return;
    flush();
    // The flush has emptied the buffer, so growing loses nothing; it may move the storage, hence
    // the new `end_`.
    if (buffer_.size() < bytes) {
        buffer_.resize(bytes);
        end_ = buffer_.data();
    }
}

void TraceWriter::port_write(std::uint16_t port, std::uint8_t value)
{
    put("out ");
    put_hex(port, 3);
    put(" ");
    put_hex(value, 2);
    end_line();
}

void TraceWriter::port_read(std::uint16_t port, std::uint8_t value)
{
    put("in ");
    put_hex(port, 3);
    put(" ");
    put_hex(value, 2);
    end_line();
}

void TraceWriter::page1_access(pc::PageAccess kind, std::uint16_t offset, std::uint8_t mask)
{
    put(kind == pc::PageAccess::or_mask ? "or " : kind == pc::PageAccess::and_not_mask ? "and " : "test ");
    put_hex(offset, 4);
    put(" ");
    put_hex(mask, 2);
    end_line();
}

void TraceWriter::zero_words(std::uint16_t offset, std::uint16_t count)
{
    put("zero ");
    put_hex(offset, 4);
    put(" ");
    put_hex(count, 4);
    end_line();
}

void TraceWriter::set_video_mode(std::uint8_t mode)
{
    put("int10 00 ");
    put_hex(mode, 2);
    end_line();
}

void TraceWriter::set_cursor(std::uint8_t page, std::uint8_t row, std::uint8_t column)
{
    put("int10 02 ");
    put_hex(page, 2);
    put(" ");
    put_hex(row, 2);
    put(" ");
    put_hex(column, 2);
    end_line();
}

void TraceWriter::key_check(bool waiting)
{
    put(waiting ? "int16 01 1" : "int16 01 0");
    end_line();
}

void TraceWriter::key_read(std::uint16_t keystroke)
{
    put("int16 00 ");
    put_hex(keystroke, 4);
    end_line();
}

void TraceWriter::busy_wait(std::uint16_t counts)
{
    put("wait ");
    put_hex(counts, 4);
    end_line();
}

void TraceWriter::print(std::string_view text)
{
    constexpr std::size_t escaped_character = 4;  // \xNN
    // Worst case, every character escaped: 10 characters ask for 64 + 40 = 104 bytes.
    make_room(longest_plain_line + escaped_character * text.size());
    put("print \"");
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\n': put("\\n"); break;
        case '\r': put("\\r"); break;
        case '\t': put("\\t"); break;
        case '\\': put("\\\\"); break;
        case '"': put("\\\""); break;
        default:
            if (byte < 0x20 || byte > 0x7E) {
                put("\\x");
                put_hex(byte, 2);
            } else {
                *end_++ = c;
            }
        }
    }
    put("\"");
    end_line();
}

bool TraceWriter::flush()
{
    const auto size = static_cast<std::size_t>(end_ - buffer_.data());
    if (size != 0 && !failed_ && std::fwrite(buffer_.data(), 1, size, file_) != size) failed_ = true;
    // Emptied even after a failure, so later events still have room; their text is dropped.
    end_ = buffer_.data();
    if (!failed_ && std::fflush(file_) != 0) failed_ = true;
    return !failed_;
}

}  // namespace machine
