#pragma once
// The circles' arithmetic as the 8087 coprocessor does it: products formed
// with a 64-bit significand, rounded to nearest even, and stored truncated
// toward zero into 16 bits, 8000h when out of range or not a number.
#include <cstdint>

// value x factor, formed and stored so.
std::int16_t scale(std::int32_t value, double factor);

// One factor's products, with what depends on the factor alone worked out
// once: scaling(value) is scale(value, factor). A product of a value below
// 2048 and a 53-bit significand fits 64 bits, so it needs no rounding, and
// for a normal factor from 2^-11 to below 2^52 its whole part is one shift;
// the rest go to scale.
class Scaling {
public:
    explicit Scaling(double factor);
    double factor() const { return factor_; }
    std::int16_t operator()(std::int32_t value) const
    {
        const std::uint64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
        if (shift_ == 0 || magnitude >= exact_bound) return scale(value, factor_);
        const std::uint64_t whole = magnitude * significand_ >> shift_;
        const bool negative = (value < 0) != negative_;
        if (whole > (negative ? 32768u : 32767u)) return INT16_MIN;  // out of range: 8000h
        const auto whole_value = static_cast<std::int32_t>(whole);
        return static_cast<std::int16_t>(negative ? -whole_value : whole_value);
    }

private:
    static constexpr std::uint64_t exact_bound = 2048;

    double factor_;
    std::uint64_t significand_ = 0;
    int shift_ = 0;  // factor = significand / 2^shift; 0 when the shortcut does not apply
    bool negative_ = false;
};
// A square root stored so.
std::int16_t truncate_root(double root);
