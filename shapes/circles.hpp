#pragma once
// Circles around a centre, their height scaled by `circle_aspect`.
#include <cstdint>

// The vertical scale of every circle; starts as the double nearest 0.666666.
extern double circle_aspect;
inline constexpr double initial_circle_aspect = 0.666666;

void draw_circle(std::int16_t xc, std::int16_t yc, std::int32_t r);
void erase_circle(std::int16_t xc, std::int16_t yc, std::int32_t r);
