// The Save command: asks for the target of the trimmed clip, handles an existing file, puts the
// window into its busy state around the render and brings it back.
#pragma once

class frmSplitter;

/// File > "Save As..." (and the toolbar's "SaveAs" while that entry is enabled).
void SaveCommand(frmSplitter& f);
