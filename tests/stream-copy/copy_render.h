// A timeline with one clip, its render engine connected, and the front end's copy switch.
#pragma once

#include <functional>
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

/// Frames [first, first + count) of `path` at `rate` (group 0), with their sound (group 1), as
/// the save command builds them.
HRESULT BuildCut(const std::string& path, int first, int count, double rate, bool sound,
                 CopyRender& out);

/// Writes the first `groups` groups through the AVI multiplexer into `target`, calling
/// `connected` (when given) once they are connected; false on an error or when it fails.
bool WriteGroups(IRenderEngine* engine, LONG groups, const std::string& target,
                 const std::function<HRESULT()>& connected = {});

}  // namespace copy_test
