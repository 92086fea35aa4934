// Top-level windows of other programs, found by the process that owns them.
#pragma once

#include <QRect>
#include <cstdint>

/// The first top-level window of process `pid`, or 0 when it has none (or the desktop does
/// not say which process owns a window).
uint32_t FindProcessWindow(int64_t pid);

/// The process that owns `window`, 0 when unknown.
int64_t WindowProcessId(uint32_t window);

/// Moves and sizes a top-level window (pixels, outer geometry).
void MoveWindow(uint32_t window, const QRect& place);
