// Keyframe marks and jumps in the main window.
#include "source/keyframes.h"

#include "media/stream_copy/stream_copy.h"
#include "render-recipe/rounding.h"
#include "shell/frm_splitter.h"
#include "source/keyframe_marks.h"
#include "source/keyframe_reader.h"
#include "source/keyframe_rules.h"
#include "source/selection_editing.h"
#include "source/snapshots.h"
#include "source/time_text.h"

namespace {

// Keeps the window's keyframe badges and bar marks in step with the background read, and moves the
// selected frame between keyframes. Opening a movie starts the read and redraws at once; the
// reader's Ready signal redraws when the list arrives, and a label change refreshes that label's
// badge. Drawing uses what is known so far, while the jumps and the copy plan wait for the read.
void ShowBadge(const frmSplitter& f, QLabel* badge, const StateLabel* frame) {
    const KeyframeReader& keys = *f.oKeyframes;
    badge->setVisible(f.bFileLoaded && keys.Known() &&
                      IsKeyframe(keys.Frames(), RoundHalfEven(LabelNumber(frame->text()))));
}

// The selected frame moves as the slider would, and its picture shows at once.
void SelectFrame(frmSplitter& f, int64_t frame) {
    // The frame count itself is allowed, as the slider's range runs from 0 to it.
    if (frame < 0 || frame > f.lFrameCount) return;
    f.ctrlSlider->SetValue(static_cast<int>(frame));
    SliderScrolled(f);
    // A failed grab leaves the pending flag as it was.
    if (GrabFrame(f, CurrentFrameTime(f))) f.bSnapshotPending = false;
}

bool CanMoveSelectedFrame(const frmSplitter& f) {
    return f.bFileLoaded && f.ctrlSlider->isEnabled() && !f.bStepping && !f.bAutoButton;
}

// A label's reaction runs `also` after what it did before.
void AlsoOnChange(StateLabel* label, std::function<void()> also) {
    // The old reaction is moved into the new closure before the assignment replaces it, so
    // reactions chain; connecting twice would run `also` twice.
    label->onChange = [before = std::move(label->onChange), also = std::move(also)] {
        if (before) before();
        also();
    };
}

}  // namespace

void ReadKeyframesOfMovie(frmSplitter& f, const QString& path) {
    f.oKeyframes->Start(path);
    // Start has just forgotten the old keyframes, so this clears the previous movie's marks; the
    // other order would leave them up during the read.
    ShowKeyframeMarks(f);
}

void ShowKeyframeMarks(frmSplitter& f) {
    ShowBadge(f, f.lblSelectedKey, f.lblCurrentFrameValue);
    ShowBadge(f, f.lblStartKey, f.lblStartFrameValue);
    ShowBadge(f, f.lblEndKey, f.lblStopFrameValue);
    f.picKeyframes->SetKeyframes(f.oKeyframes->Frames(), f.lFrameCount);
}

void GoToPreviousKeyframe(frmSplitter& f) {
    // Checked before the wait, so a refused jump does not hold up the window.
    if (!CanMoveSelectedFrame(f)) return;
    if (auto key = PreviousKeyframe(f.oKeyframes->WaitForFrames(), f.ctrlSlider->value()))
        SelectFrame(f, *key);
}

void GoToNextKeyframe(frmSplitter& f) {
    if (!CanMoveSelectedFrame(f)) return;
    if (auto key = NextKeyframe(f.oKeyframes->WaitForFrames(), f.ctrlSlider->value()))
        SelectFrame(f, *key);
}

QString CopyPlanLine(frmSplitter& f) {
    const int64_t first = f.ctrlSlider->SelStart();
    // The last frame is passed inclusively: a start of 100 and a length of 50 give 100 to 149.
    const media::CopySplit split =
        media::SplitForCopy(f.oKeyframes->WaitForFrames(), first,
                            first + f.ctrlSlider->SelLength() - 1, f.oKeyframes->WaitForCopyEnds());
    return CopyPlanText(split.reencoded, split.copied, split.after);
}

void ConnectKeyframeMarks(frmSplitter& f) {
    // With the window as context object, Qt drops the connection when the window is destroyed, so
    // the captured reference is not used afterwards.
    QObject::connect(f.oKeyframes, &KeyframeReader::Ready, &f, [&f] { ShowKeyframeMarks(f); });
    AlsoOnChange(f.lblCurrentFrameValue,
                 [&f] { ShowBadge(f, f.lblSelectedKey, f.lblCurrentFrameValue); });
    AlsoOnChange(f.lblStartFrameValue, [&f] { ShowBadge(f, f.lblStartKey, f.lblStartFrameValue); });
    AlsoOnChange(f.lblStopFrameValue, [&f] { ShowBadge(f, f.lblEndKey, f.lblStopFrameValue); });
}
