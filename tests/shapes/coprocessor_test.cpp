// The circles' products worked out in integers give what the coprocessor
// gives: the product of a 32-bit integer and a double rounded to a 64-bit
// significand, then truncated into 16 bits (8000h out of range), checked
// against long double arithmetic on random pairs and on products just either
// side of whole numbers, and on ties of the rounding that carry a product up
// to a whole number; and a factor taken apart once for many products gives
// what scale gives.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "shapes/coprocessor.hpp"

namespace {

__extension__ typedef unsigned __int128 u128;

// The coprocessor itself: long double is its 64-bit significand here.
std::int16_t coprocessor_product(std::int32_t value, double factor)
{
    const long double product = static_cast<long double>(value) * static_cast<long double>(factor);
    if (!(product > -32769.0L && product < 32768.0L)) return INT16_MIN;
    return static_cast<std::int16_t>(product);
}

TEST(Coprocessor, ScalesRandomPairsOfEveryKind)
{
    std::mt19937_64 generator(20261222);
    std::uniform_int_distribution<std::int32_t> small(-40000, 70000), any_value(INT32_MIN, INT32_MAX);
    std::uniform_real_distribution<double> moderate(-2.0, 2.0);
    for (int i = 0; i < 300'000; ++i) {
        const std::int32_t value = i % 3 == 0 ? any_value(generator) : small(generator);
        const double factor = i % 2 == 0 ? std::bit_cast<double>(generator()) : moderate(generator);
        ASSERT_EQ(scale(value, factor), coprocessor_product(value, factor)) << value << " x " << factor;
    }
}

TEST(Coprocessor, ScalesProductsEitherSideOfWholeNumbers)
{
    for (std::int32_t value = 1; value <= 1500; ++value)
        for (std::int32_t whole = 0; whole <= 2 * value; ++whole) {
            const double near = static_cast<double>(whole) / value;
            for (const double factor : {near, std::nextafter(near, 0.0), std::nextafter(near, 3.0)})
                for (const std::int32_t signed_value : {value, -value})
                    ASSERT_EQ(scale(signed_value, factor), coprocessor_product(signed_value, factor))
                        << signed_value << " x " << factor;
        }
}

// Products half a unit of the 64-bit significand below a whole number n:
// n x 2^70 - 2^(b + 5), b the bits of n, as value x significand with value =
// 2^(b + 5) w. Rounded to even they become n and truncate to n; rounded
// down they would truncate to n - 1.
TEST(Coprocessor, RoundsATieUpToAWholeNumber)
{
    int found = 0;
    for (std::uint64_t whole = 3; whole < 8192 && found < 200; ++whole) {
        if (std::has_single_bit(whole)) continue;
        const int bits = std::bit_width(whole);
        const u128 odd = (static_cast<u128>(whole) << (65 - bits)) - 1;  // 65 bits
        for (std::uint64_t w = 1; (w << (bits + 5)) <= INT32_MAX; w += 2) {
            if (odd % w != 0) continue;
            const u128 significand = odd / w;
            if (significand < (u128{1} << 52) || significand >= (u128{1} << 53)) continue;
            const auto value = static_cast<std::int32_t>(w << (bits + 5));
            const double factor = std::ldexp(static_cast<double>(significand), -70);
            ASSERT_EQ(coprocessor_product(value, factor), static_cast<std::int16_t>(whole)) << value << " x " << factor;
            ASSERT_EQ(scale(value, factor), static_cast<std::int16_t>(whole)) << value << " x " << factor;
            ++found;
        }
    }
    EXPECT_GE(found, 20) << "too few such products found to prove the rounding";
}

TEST(Coprocessor, TruncatesRootsAsItStoresThem)
{
    for (const double root : {0.0, -0.0, 0.999999, 1.0, 181.99999, 32767.9999, 32768.0, 46340.95,
                              static_cast<double>(NAN), static_cast<double>(INFINITY)})
        EXPECT_EQ(truncate_root(root), coprocessor_product(1, root)) << root;
}

// A factor taken apart once gives every product scale gives: for the
// circles' three heights, at the edges of its shortcut's range of factors
// and past them, and for values on either side of the shortcut's bound.
TEST(Coprocessor, ScalingTakenApartOnceGivesWhatScaleGives)
{
    const double factors[] = {
        0.333333, 0.666666, 0.999999, 1.0, 0.0, -0.0, -0.666666, 1.5,
        std::ldexp(1.0, -11), std::nextafter(std::ldexp(1.0, -11), 0.0),
        std::ldexp(1.0, 52), std::nextafter(std::ldexp(1.0, 52), 0.0),
        std::ldexp(1.0, -1060),  // subnormal
        static_cast<double>(INFINITY), static_cast<double>(-INFINITY), static_cast<double>(NAN),
    };
    std::mt19937_64 generator(20261226);
    std::uniform_real_distribution<double> moderate(-3.0, 3.0);
    std::vector<double> all(std::begin(factors), std::end(factors));
    for (int i = 0; i < 200; ++i) all.push_back(moderate(generator));
    for (int i = 0; i < 200; ++i) all.push_back(std::bit_cast<double>(generator()));
    for (const double factor : all) {
        const Scaling scaling(factor);
        for (std::int32_t value = -2100; value <= 2100; ++value)
            ASSERT_EQ(scaling(value), scale(value, factor)) << value << " x " << factor;
        for (const std::int32_t value : {INT32_MIN, INT32_MAX, -40000, 40000})
            ASSERT_EQ(scaling(value), scale(value, factor)) << value << " x " << factor;
    }
}

}  // namespace
