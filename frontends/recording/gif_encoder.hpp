#pragma once
// A GIF89a file's pieces for pictures of four colours, written into a byte
// buffer: the header with its palette, the loop block, a frame's control
// block and image, and the trailer.
//
// The LZW coder is made for our four-colour frames: with four symbols a
// string's code and the next pixel index a table of 4096 x 4 codes directly,
// and a run of one index (most of a frame: the pixels left as they were)
// goes to the longest string ending in such a run in one step; together
// several times faster than the hash table a general encoder keeps for 256
// symbols. It codes exactly as giflib's encoder does (the same code widths,
// a clear code when the table is full), so a recording's bytes are what
// giflib made of the same frames.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace frontends {

class GifEncoder {
public:
    static constexpr int palette_size = 4;  // two bits a pixel, the smallest code size there is

    struct Colour {
        std::uint8_t red, green, blue;
    };
    struct Frame {
        int left, top, width, height;
        int delay;                               // in hundredths of a second
        std::optional<std::uint8_t> transparent; // the index that leaves a pixel as it was
    };

    // Appends to `out`.
    void header(std::vector<std::uint8_t>& out, int width, int height, std::uint8_t aspect,
                const std::array<Colour, palette_size>& palette) const;
    void loop_forever(std::vector<std::uint8_t>& out) const;
    // A frame, its pixels given row by row (indices below palette_size) as
    // runs of one index, in all width x height of them, before end_frame.
    void begin_frame(std::vector<std::uint8_t>& out, const Frame& frame);
    // `count` pixels of one index.
    void put_run(std::uint8_t index, std::size_t count);

    GifEncoder();
    void end_frame();
    void trailer(std::vector<std::uint8_t>& out) const;

private:
    static constexpr int clear_code = palette_size, end_code = clear_code + 1;
    static constexpr int first_free_code = end_code + 1;
    static constexpr int code_limit = 4095;  // the largest code; at it the table is cleared

    void put_code(int code);
    void keep_room();
    void clear_table();
    int add_string(int current, int pixel);

    std::vector<std::uint8_t>* out_ = nullptr;
    // next_[code * 4 + pixel]: the code of that string and pixel, 0 for none.
    std::vector<std::uint16_t> next_ = std::vector<std::uint16_t>((code_limit + 1) * palette_size);
    // A string's last pixel (16 bits, so that a store to it is not taken to
    // change the other members) and how many pixels of that index it ends in.
    // The strings that differ only in how long that run is form a chain,
    // given one pixel longer at a time: chains_[head][length - 1], the head
    // the chain's shortest; so a run goes on to the longest string there is
    // in one step, whatever went before it.
    std::vector<std::uint16_t> last_pixel_ = std::vector<std::uint16_t>(code_limit + 1);
    std::vector<std::uint16_t> run_length_ = std::vector<std::uint16_t>(code_limit + 1);
    std::vector<std::uint16_t> chain_of_ = std::vector<std::uint16_t>(code_limit + 1);
    std::vector<std::vector<std::uint16_t>> chains_ = std::vector<std::vector<std::uint16_t>>(code_limit + 1);
    // Each chain's longest string, by its head: where most runs go, a load nearer than the chain.
    struct Longest {
        std::uint16_t code, run_length;
    };
    std::vector<Longest> longest_ = std::vector<Longest>(code_limit + 1);
    int current_ = -1;  // the code of the string seen so far; -1 before a frame's first pixel
    int free_code_ = first_free_code;
    int code_width_ = 3;
    int width_limit_ = 8;  // 1 << code_width_
    std::uint64_t bits_ = 0;
    int bit_count_ = 0;
    // The frame's codes so far, to go out in sub-blocks: the first
    // `coded_size_` bytes, with room for four more always.
    std::vector<std::uint8_t> coded_ = std::vector<std::uint8_t>(4096);
    std::size_t coded_size_ = 0;
};

}  // namespace frontends
