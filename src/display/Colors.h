#pragma once

#include <cstdint>

namespace vscope {

// A colour as stored in a surface pixel: 0x00RRGGBB.
using Rgb = uint32_t;

constexpr Rgb MakeRgb(uint8_t red, uint8_t green, uint8_t blue) {
  return (static_cast<Rgb>(red) << 16) | (static_cast<Rgb>(green) << 8) | blue;
}

// A neutral grey (g, g, g); the plot bevels shade from 154 to 250.
constexpr Rgb Grey(uint8_t g) {
  return MakeRgb(g, g, g);
}

inline constexpr Rgb FormBackColor = MakeRgb(160, 160, 160);
inline constexpr Rgb PlotBackColor = MakeRgb(0, 0, 160);
inline constexpr Rgb Black = MakeRgb(0, 0, 0);
inline constexpr Rgb White = MakeRgb(255, 255, 255);
inline constexpr Rgb Silver = MakeRgb(192, 192, 192);  // grids
inline constexpr Rgb Yellow = MakeRgb(255, 255, 0);    // channel 1
inline constexpr Rgb Lime = MakeRgb(0, 255, 0);        // channel 2
inline constexpr Rgb Red = MakeRgb(255, 0, 0);         // the flashing STOP caption

}  // namespace vscope
