// Queues the graph puts before each multiplexer while it plays, out of sight of its filters and
// pins. Private to media/.
#pragma once

#include <gst/gst.h>

#include <vector>

#include "media/gst_support.h"

namespace media {

/// Puts a queue before each linked input of every multiplexer in `pipeline`, but those fed by
/// a source marked by FeedsMultiplexerDirectly. A multiplexer
/// holds the thread that brought a buffer until it has taken one from every input, so without
/// the queues the streams' compressors (or converters) take turns instead of working side by
/// side, and the file is written on their threads. Returns the queues, for TakeOutRelays.
std::vector<GstRef<GstElement>> PutInRelays(GstElement* pipeline);

/// Marks `source` as one whose own streaming thread feeds a multiplexer best directly: a
/// stream copy's appsrc, whose packets are read ahead, gains nothing from a queue but one
/// more hand-off between threads for each packet.
void FeedsMultiplexerDirectly(GstElement* source);

/// Takes the queues out of the stopped pipeline, linking what they stood between directly.
void TakeOutRelays(GstElement* pipeline, std::vector<GstRef<GstElement>>& relays);

/// The peer of `pad` as the graph connected it: past a relay queue standing between.
GstRef<GstPad> PeerPastRelay(GstPad* pad);

}  // namespace media
