#pragma once
// Whether two runs of bytes are alike, for the rows of pictures and of the
// card's memory. The browser's C library compares a byte at a time where a
// run does not start on 4 bytes (every other row of 90): there the run goes
// 16 bytes at a time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace machine::detail {

inline bool same_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size)
{
#ifdef __wasm_simd128__
    v128_t differing = wasm_i64x2_const(0, 0);
    std::size_t at = 0;
    for (; at + sizeof(v128_t) <= size; at += sizeof(v128_t))
        differing = wasm_v128_or(differing, wasm_v128_xor(wasm_v128_load(a + at), wasm_v128_load(b + at)));
    std::uint8_t rest = 0;
    for (; at < size; ++at) rest |= a[at] ^ b[at];
    return !wasm_v128_any_true(differing) && rest == 0;
#else
    return std::memcmp(a, b, size) == 0;
#endif
}

}  // namespace machine::detail
