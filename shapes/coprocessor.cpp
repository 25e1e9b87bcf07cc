#include "shapes/coprocessor.hpp"

#include <cstring>

namespace {

constexpr std::int16_t integer_indefinite = INT16_MIN;  // what the coprocessor stores out of range: 8000h

// Truncation toward zero into 16 bits as the coprocessor stores it: a value
// out of range, or not a number, becomes 8000h.
std::int16_t truncate_to_int16(long double value)
{
    if (!(value > -32769.0L && value < 32768.0L)) return integer_indefinite;
    return static_cast<std::int16_t>(value);
}

__extension__ typedef unsigned __int128 u128;

}  // namespace

// Products are formed with a 64-bit significand, rounded to nearest even,
// and truncated straight to an integer, with no rounding to a double in
// between. For a finite factor this is worked out in integers, exactly as
// the coprocessor would, since switching its rounding mode for every
// truncation is the slowest part of a circle.
std::int16_t scale(std::int32_t value, double factor)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &factor, sizeof bits);
    const auto exponent_field = static_cast<int>(bits >> 52 & 0x7FF);
    if (exponent_field == 0x7FF) return truncate_to_int16(static_cast<long double>(value) * static_cast<long double>(factor));
    constexpr std::uint64_t implicit_bit = std::uint64_t{1} << 52;
    const std::uint64_t significand = (bits & (implicit_bit - 1)) | (exponent_field != 0 ? implicit_bit : 0);
    int exponent = (exponent_field != 0 ? exponent_field : 1) - 1075;  // factor = significand x 2^exponent
    const bool negative = (value < 0) != ((bits >> 63) != 0);
    const auto magnitude = static_cast<std::uint64_t>(value < 0 ? -static_cast<std::int64_t>(value) : value);
    u128 product = static_cast<u128>(magnitude) * significand;  // exact: at most 85 bits
    if (product == 0) return 0;
    // Rounded to 64 significant bits, ties to even.
    const int width = 128 - (static_cast<std::uint64_t>(product >> 64) != 0
                                 ? __builtin_clzll(static_cast<std::uint64_t>(product >> 64))
                                 : 64 + __builtin_clzll(static_cast<std::uint64_t>(product)));
    if (width > 64) {
        const int shift = width - 64;
        const u128 rest = product & ((u128{1} << shift) - 1), half = u128{1} << (shift - 1);
        product >>= shift;
        exponent += shift;
        if (rest > half || (rest == half && (product & 1) != 0)) ++product;
        if (product >> 64 != 0) {  // rounded up to the next power of two
            product >>= 1;
            ++exponent;
        }
    }
    // Truncated: the whole part of product x 2^exponent, in range or not.
    const std::uint64_t limit = negative ? 32768 : 32767;
    std::uint64_t whole = 0;
    if (exponent >= 0) {
        if (exponent >= 16) return integer_indefinite;
        const u128 shifted = product << exponent;
        if (shifted > limit) return integer_indefinite;
        whole = static_cast<std::uint64_t>(shifted);
    } else if (exponent > -128) {
        const u128 shifted = product >> -exponent;
        if (shifted > limit) return integer_indefinite;
        whole = static_cast<std::uint64_t>(shifted);
    }
    return static_cast<std::int16_t>(negative ? -static_cast<std::int32_t>(whole) : static_cast<std::int32_t>(whole));
}

Scaling::Scaling(double factor) : factor_(factor)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &factor, sizeof bits);
    const auto exponent_field = static_cast<int>(bits >> 52 & 0x7FF);
    constexpr std::uint64_t implicit_bit = std::uint64_t{1} << 52;
    // Normal factors from 2^-11 to below 2^52: the shift stays within the
    // product's 64 bits. Subnormal ones, infinities and not-a-numbers go to scale.
    const int shift = 1075 - exponent_field;
    if (exponent_field == 0 || shift < 1 || shift > 63) return;
    significand_ = (bits & (implicit_bit - 1)) | implicit_bit;
    shift_ = shift;
    negative_ = (bits >> 63) != 0;
}

// A square root truncated as the coprocessor stores it; SSE does it without a
// change of rounding mode.
std::int16_t truncate_root(double root)
{
    if (!(root < 32768.0)) return integer_indefinite;  // also not a number
    return static_cast<std::int16_t>(static_cast<std::int32_t>(root));
}

