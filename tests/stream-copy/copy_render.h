// A timeline with one video clip, its render engine connected, and the front end's copy switch.
#pragma once

#include <string>

#include "com/activation.h"
#include "media/stream_copy/stream_copy.h"
#include "media/timeline/timeline.h"

namespace copy_test {

struct CopyRender {
    ComPtr<IAMTimeline> timeline;
    ComPtr<IRenderEngine> engine;
    ComPtr<media::IAMStreamCopy> copy;
};

/// Frames [first, first + count) of `path` at `rate`, as the save command builds them.
HRESULT BuildVideoCut(const std::string& path, int first, int count, double rate, CopyRender& out);

/// Writes the video group through the AVI multiplexer into `target`; false on an error.
bool WriteVideo(IRenderEngine* engine, const std::string& target);

}  // namespace copy_test
