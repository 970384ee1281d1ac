#pragma once

/// The status-bar fonts that the main window's tests set on each system, by the height of their characters in
/// pixels: the usual size, which leaves the bar its design height, and larger ones a user may choose.
struct TStatusFontSize {
    int Pixels;
    /// Whether the design height of 19 px holds it, so that the bar keeps exactly that height.
    bool Usual;
};

constexpr TStatusFontSize StatusFontSizes[] = {{11, true}, {16, false}, {24, false}, {27, false}, {40, false}};
