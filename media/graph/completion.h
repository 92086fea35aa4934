// Waiting for a pipeline to finish: the end of its stream or an error, read from its bus.
#pragma once

#include <gst/gst.h>

#include <optional>

#include "media/graph/interfaces.h"

/// Pops the pipeline's bus for end-of-stream or an error for at most `timeout_ms` (without
/// limit when negative): `EC_COMPLETE` or `EC_ERRORABORT`, nothing on a time-out.
std::optional<LONG> WaitForEnd(GstElement* pipeline, LONG timeout_ms);
