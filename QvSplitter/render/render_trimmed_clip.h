// Writing the selected frames of the open movie into a new AVI file on the render recipe: the
// codec dialog, the run with its progress bar and cancel flag, and the finished file put in
// place.
#pragma once

class frmSplitter;

/// The warning shown for times the timeline rejects.
extern const char* const kInvalidTimesMessage;

/// Renders the selection into a new file beside the target file, which takes the target's
/// place once finished: replacing what stands there when `replace`, else only where nothing
/// does. A cancelled or failed run leaves the target as it was. Reports its own problems.
void RenderTrimmedClip(frmSplitter& f, bool replace = false);
