// The renderers of the playback graph: the desktop's sound and picture outputs where they
// work, fake sinks that keep time where there is no display or sound device.
#pragma once

#include <gst/gst.h>

#include <string>

#include "media/gst_support.h"

namespace media {

/// The sound output: the description given, else the desktop's sound sink when it opens,
/// else a fake sink that plays in time.
GstRef<GstElement> MakeAudioRenderer(const std::string& description);
/// The picture output: the description given, else an X11 sink when the program shows its
/// windows on X11, else a fake sink that plays in time.
GstRef<GstElement> MakeVideoRenderer(const std::string& description);
/// The sound output behind the filter that applies the balance, as one bin:
///   audioconvert ! audiopanorama method=simple ! audioconvert ! audioresample ! renderer
/// The balance sits right before the renderer, after playbin's queues, so a change is heard
/// at once. `panorama` receives the audiopanorama (no new reference).
GstRef<GstElement> MakeBalancedRenderer(GstRef<GstElement> renderer, GstElement** panorama);

}  // namespace media
