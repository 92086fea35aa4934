// Warming the media framework while the program starts, so the first movie opens as fast as
// the later ones.
#pragma once
#include "media/media_export.h"

/// Starts GStreamer and loads the plugins that opening a movie needs (demuxers, parsers,
/// decoders, type finders, the video converter's code) on a thread of its own, and returns at
/// once. Call it first thing in main(), before other threads run: it may set the environment
/// GStreamer starts in. Opening a movie meanwhile is safe; it waits where it needs what is
/// loading. Only the first warm-up of a process starts.
QV_MEDIA_EXPORT void StartMediaWarmUp();

/// Readies the media framework for a copy whose first frames are to be re-encoded, while the
/// movie opens: the plugins of the copy's own pipelines are loaded and spare streaming threads
/// started here, then libav (the decoders of those frames) loads on a thread of its own.
/// Loading a library holds a lock that starting a thread and loading another library wait on:
/// what the opening needs is there first, so it does not wait for libav. Call it before the
/// movie is opened, with the program's own libraries loaded. Only the first warm-up of a
/// process starts.
QV_MEDIA_EXPORT void StartCopyWarmUp();

/// Waits until the warm-up has finished (at once when it never started). Runs by itself at
/// exit.
QV_MEDIA_EXPORT void FinishMediaWarmUp();
