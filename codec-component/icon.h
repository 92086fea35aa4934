// The control's 32 x 32 icon in 16 colours, and drawing it onto a pixel surface.
#pragma once

#include "com/ole.h"

namespace trellon {

inline constexpr int kIconSize_px = 32;

/// The icon's pixel at (x, y) as 0xAARRGGBB; alpha 0 where the icon is transparent.
uint32_t IconPixel(int x, int y);

/// Draws the icon with its top-left corner at (left, top), clipped to the surface.
void DrawIcon(const PixelSurface& surface, int left, int top);

}  // namespace trellon
