// Writing the selected frames of the open movie into a new AVI file on the render recipe: the
// codec dialog, and the run with its progress bar and cancel flag.
#pragma once

class frmSplitter;

/// The warning shown for times the timeline rejects.
extern const char* const kInvalidTimesMessage;

/// Renders the selection into the target file; reports its own problems.
void RenderTrimmedClip(frmSplitter& f);
