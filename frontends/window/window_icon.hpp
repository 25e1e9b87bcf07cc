#pragma once
// The program's icon, drawn by a few lines of its own rather than kept as a
// file: the monochrome monitor, nested boxes and a circle on its screen in
// the green phosphor. The window shows it; the build writes it as the PNG
// that the desktop entry names.
#include <array>
#include <cstdint>

namespace frontends {

inline constexpr int icon_size = 48;

// ARGB8888, row after row; transparent around the monitor.
using IconPixels = std::array<std::uint32_t, icon_size * icon_size>;

IconPixels draw_icon();

}  // namespace frontends
