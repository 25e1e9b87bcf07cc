#pragma once
// The circles' arithmetic as the 8087 coprocessor does it: products formed
// with a 64-bit significand, rounded to nearest even, and stored truncated
// toward zero into 16 bits, 8000h when out of range or not a number.
#include <cstdint>

// value x factor, formed and stored so.
std::int16_t scale(std::int32_t value, double factor);
// A square root stored so.
std::int16_t truncate_root(double root);
