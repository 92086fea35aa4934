// Start and end selection editing: typed numbers, the selected frame, first and last frame,
// the step buttons and the slider.
#pragma once

#include <cstdint>

class frmSplitter;

/// The slider's keyboard steps: arrow keys a hundredth of the frame count, page keys a tenth,
/// each rounded (halves to even) but never below one frame, so short movies still step.
struct SliderSteps {
    int32_t small_change = 1;
    int32_t large_change = 1;
};
SliderSteps SliderStepsFor(int32_t frame_count);

/// "Set Start Frame to:": applies txtStart.
void SetStart(frmSplitter& f);
/// "Set End Frame to:": applies txtEnd.
void SetEnd(frmSplitter& f);

/// "Set Start" / "Set End" of the selected panel: the slider's frame becomes start / end.
void StartFromSelected(frmSplitter& f);
void EndFromSelected(frmSplitter& f);

/// Double-click on "Start" / "End": the first / last frame.
void StartAtFirstFrame(frmSplitter& f);
void EndAtLastFrame(frmSplitter& f);

/// The step buttons: one frame down or up.
void StepStart(frmSplitter& f, int delta);
void StepEnd(frmSplitter& f, int delta);

/// The selected frame's number and time follow the slider (the time only with a frame rate).
void ShowSelectedFrameLabels(frmSplitter& f);

/// The slider was moved by the user: the selected frame's labels follow at once.
void SliderScrolled(frmSplitter& f);
