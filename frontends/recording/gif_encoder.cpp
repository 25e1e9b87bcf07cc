#include "frontends/recording/gif_encoder.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace frontends {

namespace {

void put_word(std::vector<std::uint8_t>& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

constexpr int code_size = 2;         // the bits of a palette index, the smallest LZW starts from
constexpr std::uint8_t longest_block = 255;  // data sub-blocks hold 255 bytes at most

}  // namespace

GifEncoder::GifEncoder()
{
    for (int index = 0; index < palette_size; ++index) {
        const auto code = static_cast<std::size_t>(index);
        last_pixel_[code] = static_cast<std::uint16_t>(index);
        run_length_[code] = 1;
        chain_of_[code] = static_cast<std::uint16_t>(index);
        chains_[code].reserve(code_limit);
        longest_[code] = {static_cast<std::uint16_t>(index), 1};
    }
    last_pixel_[clear_code] = last_pixel_[end_code] = palette_size;  // never a string's
    clear_table();
}

void GifEncoder::header(std::vector<std::uint8_t>& out, int width, int height, std::uint8_t aspect,
                        const std::array<Colour, palette_size>& palette) const
{
    static const char signature[] = "GIF89a";  // the loop and the delays need 89a
    out.insert(out.end(), signature, signature + 6);
    put_word(out, width);
    put_word(out, height);
    // A global palette of 2^2 entries, two bits of colour resolution.
    out.push_back(0x80 | (code_size - 1) << 4 | (code_size - 1));
    out.push_back(0);  // the background's index
    out.push_back(aspect);
    for (const Colour& colour : palette) out.insert(out.end(), {colour.red, colour.green, colour.blue});
}

void GifEncoder::loop_forever(std::vector<std::uint8_t>& out) const
{
    // The NETSCAPE2.0 application block: sub-block 1, loop count 0, for ever.
    static const std::uint8_t block[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    out.insert(out.end(), block, block + sizeof block);
}

void GifEncoder::begin_frame(std::vector<std::uint8_t>& out, const Frame& frame)
{
    // The graphics control block: left in place (disposal 1), the delay, the transparent index.
    out.insert(out.end(), {0x21, 0xF9, 4, static_cast<std::uint8_t>(1 << 2 | (frame.transparent ? 1 : 0))});
    put_word(out, frame.delay);
    out.push_back(frame.transparent.value_or(0xFF));
    out.push_back(0);
    out.push_back(0x2C);  // the image descriptor, with no palette of its own
    put_word(out, frame.left);
    put_word(out, frame.top);
    put_word(out, frame.width);
    put_word(out, frame.height);
    out.push_back(0);
    out.push_back(code_size);

    out_ = &out;
    bits_ = 0;
    bit_count_ = 0;
    current_ = -1;
    clear_table();
    put_code(clear_code);  // so that a decoder starts from a clear table too
}

// Only the rows of the codes given so far can hold anything; a code's chain
// is emptied when the code is given again.
void GifEncoder::clear_table()
{
    std::fill_n(next_.begin(), free_code_ * palette_size, std::uint16_t{0});
    for (std::size_t code = 0; code < palette_size; ++code) {
        chains_[code].assign(1, static_cast<std::uint16_t>(code));
        longest_[code] = {static_cast<std::uint16_t>(code), 1};
    }
    free_code_ = first_free_code;
    code_width_ = code_size + 1;
    width_limit_ = 1 << code_width_;
}

// The string `current` sent, and the string of it and `pixel` given the
// next code: the string from here on is `pixel`.
inline int GifEncoder::add_string(int current, int pixel)
{
    put_code(current);
    if (free_code_ >= code_limit) {
        put_code(clear_code);
        clear_table();
        return pixel;
    }
    const int code = free_code_++;
    const auto parent = static_cast<std::size_t>(current), at = static_cast<std::size_t>(code);
    next_[parent * palette_size + static_cast<std::size_t>(pixel)] = static_cast<std::uint16_t>(code);
    // One pixel more of the run its parent ends in: the longest of its chain
    // (a longer one would have been the string matched); else a chain of its own.
    const bool longer_run = last_pixel_[parent] == pixel;
    last_pixel_[at] = static_cast<std::uint16_t>(pixel);
    run_length_[at] = longer_run ? static_cast<std::uint16_t>(run_length_[parent] + 1) : std::uint16_t{1};
    chain_of_[at] = longer_run ? chain_of_[parent] : static_cast<std::uint16_t>(code);
    if (!longer_run) chains_[at].clear();
    chains_[chain_of_[at]].push_back(static_cast<std::uint16_t>(code));
    longest_[chain_of_[at]] = {static_cast<std::uint16_t>(code), run_length_[at]};
    return pixel;
}

// The string so far is held here while the run lasts.
void GifEncoder::put_run(std::uint8_t index, std::size_t count)
{
    int current = current_;
    if (current < 0 && count > 0) current = index, --count;
    while (count > 0) {
        const auto at = static_cast<std::size_t>(current);
        if (last_pixel_[at] == index) {
            // As far along the chain of its run as the run goes; past the
            // chain's end there is no longer string.
            const std::size_t head = chain_of_[at], length = run_length_[at];
            const Longest longest = longest_[head];
            const std::size_t further = longest.run_length - length;
            if (count < further) {
                current = chains_[head][length + count - 1];
                break;
            }
            current = longest.code;
            count -= further;
            if (count == 0) break;
        } else if (const std::uint16_t longer = next_[at * palette_size + index]; longer != 0) {
            current = longer;
            --count;
            continue;
        }
        current = add_string(current, index);
        --count;
    }
    current_ = current;
}

// The codes' bytes go out in sub-blocks, each after its length.
void GifEncoder::end_frame()
{
    put_code(current_);
    put_code(end_code);
    for (; bit_count_ > 0; bit_count_ -= 8, bits_ >>= 8) {
        coded_[coded_size_++] = static_cast<std::uint8_t>(bits_);
        keep_room();
    }
    bit_count_ = 0;
    std::vector<std::uint8_t>& out = *out_;
    for (std::size_t at = 0; at < coded_size_; at += longest_block) {
        const std::size_t length = std::min<std::size_t>(longest_block, coded_size_ - at);
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), coded_.begin() + static_cast<std::ptrdiff_t>(at),
                   coded_.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    out.push_back(0);  // the end of the image's data
    coded_size_ = 0;
    out_ = nullptr;
}

// The width grows once the next code to be given needs a bit more, as giflib
// (and so every decoder) has it: after the code that comes just before.
void GifEncoder::put_code(int code)
{
    const std::uint64_t bits = bits_ | static_cast<std::uint64_t>(code) << bit_count_;
    const int count = bit_count_ + code_width_;  // below 64
    // Four bytes at once, the first code's bits first: stored every time and
    // kept once all 32 bits are there, as a branch on that is hard to foresee.
    std::uint32_t four = static_cast<std::uint32_t>(bits);
    if constexpr (std::endian::native == std::endian::big) four = __builtin_bswap32(four);
    std::memcpy(coded_.data() + coded_size_, &four, sizeof four);
    const int full = count >> 5;
    coded_size_ += 4 * static_cast<std::size_t>(full);
    bits_ = bits >> (32 * full);
    bit_count_ = count - 32 * full;
    keep_room();
    if (free_code_ >= width_limit_) width_limit_ = 1 << ++code_width_;
}

// Four bytes past the codes so far, for put_code to store at once.
void GifEncoder::keep_room()
{
    if (coded_size_ + 4 > coded_.size()) coded_.resize(2 * coded_.size());
}

void GifEncoder::trailer(std::vector<std::uint8_t>& out) const { out.push_back(0x3B); }

}  // namespace frontends
