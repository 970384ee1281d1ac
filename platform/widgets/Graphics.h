#pragma once

#include "platform/AnsiString.h"

#include <cstdint>

/// A colour: red, green and blue in the low three bytes (red lowest), or, with the top bit set, one of the
/// system's colours by its number, which stays what the system's settings make it.
enum TColor : std::uint32_t {
    clBlack = 0x000000,
    clLime = 0x00FF00,
    clWindow = 0x80000005,
    clWindowText = 0x80000008,
    clBtnFace = 0x8000000F,
};

/// A colour from its red, green and blue parts.
constexpr TColor ColorFromRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<TColor>(red | (green << 8) | (blue << 16));
}
/// Whether the colour is one of the system's, not fixed parts.
constexpr bool IsSystemColor(TColor color) { return (color & 0x80000000u) != 0; }
/// The red, green and blue parts of a colour that is not one of the system's.
constexpr std::uint8_t ColorRed(TColor color) { return color & 0xFF; }
constexpr std::uint8_t ColorGreen(TColor color) { return (color >> 8) & 0xFF; }
constexpr std::uint8_t ColorBlue(TColor color) { return (color >> 16) & 0xFF; }

/// A rectangle by its edges; Right and Bottom lie just outside it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    /// The width and the height.
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

/// The rectangle at left and top of that width and height.
constexpr TRect Bounds(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

/// A font: its family name, its height in design pixels (96 dots per inch) and its colour.
struct TFont {
    String Name;
    int Height = 0;
    TColor Color = clWindowText;
};
