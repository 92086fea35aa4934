// The step-through preview: every frame of the selected range shown in the selected panel at
// the movie's frame rate, started and stopped by one toggle.
#pragma once

class frmSplitter;

/// Starts the step-through when cmdPlay reads "Start", otherwise stops the running one.
void ToggleStepThrough(frmSplitter& f);

/// The stored "HideSelected" setting (application QvSplitter, section Init; default False).
bool StoredHideSelected();
