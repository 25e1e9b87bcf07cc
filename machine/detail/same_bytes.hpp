#pragma once
// Whether two runs of bytes are alike, for the rows of pictures and of the
// card's memory. A row is a few dozen bytes: 16 at a time, every block
// taken without a branch on what it holds, the last one overlapping, is
// quicker than a call of the C library's compare (the browser's compares a
// byte at a time where a run does not start on 4 bytes).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace machine::detail {

inline bool same_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size)
{
    using Block = std::uint64_t __attribute__((vector_size(16)));
    if (size < sizeof(Block)) return std::memcmp(a, b, size) == 0;
    const auto differing_at = [&](std::size_t at) {
        Block x, y;
        std::memcpy(&x, a + at, sizeof x);
        std::memcpy(&y, b + at, sizeof y);
        return x ^ y;
    };
    Block differing = differing_at(size - sizeof(Block));
    for (std::size_t at = 0; at + sizeof(Block) <= size; at += sizeof(Block)) differing |= differing_at(at);
    return (differing[0] | differing[1]) == 0;
}

}  // namespace machine::detail
