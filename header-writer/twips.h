// Window geometry in twips (1/1440 inch) and its pixels.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace hedrix {

/// Pixels for a length in twips: 15 twips a pixel.
constexpr int TwipsToPixels(int length_twips) { return length_twips / 15; }

/// A rectangle given in twips, in pixels.
constexpr QRect TwipsRect(int left_twips, int top_twips, int width_twips, int height_twips) {
    return {TwipsToPixels(left_twips), TwipsToPixels(top_twips), TwipsToPixels(width_twips),
            TwipsToPixels(height_twips)};
}

/// Top-left corner that centres a window of size `window` on `screen`: half the screen's
/// size minus half the window's, in both directions, from the screen's own corner.
constexpr QPoint CentredTopLeft(QRect screen, QSize window) {
    return screen.topLeft() + QPoint(screen.width() / 2 - window.width() / 2,
                                     screen.height() / 2 - window.height() / 2);
}

}  // namespace hedrix
