// Warming the media framework while the program starts, so the first movie opens as fast as
// the later ones.
#pragma once
#include "media/media_export.h"

/// Starts GStreamer and loads the plugins that opening a movie needs (demuxers, parsers,
/// decoders, type finders, the video converter's code) on a thread of its own, and returns at
/// once. Call it first thing in main(), before other threads run: it may set the environment
/// GStreamer starts in. Opening a movie meanwhile is safe; it waits where it needs what is
/// loading. Later calls do nothing.
QV_MEDIA_EXPORT void StartMediaWarmUp();

/// Waits until the warm-up has finished (at once when it never started). Runs by itself at
/// exit.
QV_MEDIA_EXPORT void FinishMediaWarmUp();
