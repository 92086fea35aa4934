// Setting start and end: typed numbers, the selected frame, step buttons, the slider.
#include "source/selection_editing.h"

#include <algorithm>
#include <optional>

#include "render-recipe/rounding.h"
#include "shell/busy_cursor.h"
#include "shell/frm_splitter.h"
#include "source/position_bar.h"
#include "source/selection_undo.h"
#include "source/snapshots.h"
#include "source/time_text.h"

namespace {

// Turns typed numbers, button steps and slider moves into a new start or end frame, then brings
// the slider, labels, markers and preview into line. The shortcuts write a number into an entry
// box and call SetStart or SetEnd, so they pass the same checks as typing; the step functions
// clamp the number themselves instead. Frame labels double as state, since LabelFrame parses their
// text back into a number, so a label has to be written before code that reads it. A changed
// selection is finally handed to SelectionChanged, which refreshes the boxes and the undo history.
int LabelFrame(const StateLabel* label) { return RoundHalfEven(LabelNumber(label->text())); }

// The checks every typed frame number passes; shows the message and gives nothing on failure.
std::optional<double> CheckedEntry(frmSplitter& f, QLineEdit* box) {
    std::optional<double> value = TypedNumber(box->text());
    if (!value) {
        f.Prompts().Message(QStringLiteral("Please enter a number."), PromptIcon::Warning);
        box->setFocus();
        return std::nullopt;
    }
    // Compared before any rounding, so -0.4 is refused although it would round to 0. Both 0 and
    // lFrameCount itself pass.
    if (*value > f.lFrameCount || *value < 0) {
        f.Prompts().Message(
            "Please enter a number between 0 and " + QString::number(f.lFrameCount) + ".",
            PromptIcon::Warning);
        box->setFocus();
        return std::nullopt;
    }
    return value;
}

}  // namespace

SliderSteps SliderStepsFor(int32_t frame_count) {
    // 1250 frames give 12.5, rounded to 12, and 125; 30 frames give 0.3, which rounds to 0 and is
    // raised to 1, and 3.
    return {std::max(1, RoundHalfEven(frame_count / 100.0)),
            std::max(1, RoundHalfEven(frame_count / 10.0))};
}

void SetStart(frmSplitter& f) {
    if (!f.bFileLoaded) return;
    std::optional<double> value = CheckedEntry(f, f.txtStart);
    // A start equal to the end passes, which leaves both on the same frame.
    if (value && *value > f.lEndFrame) {
        f.Prompts().Message(
            QStringLiteral("The starting frame number must be lower than the ending frame number."),
            PromptIcon::Warning);
        value.reset();
    }
    if (!value) {
        SelectionChanged(f);  // the refused entry gives way to the current start
        return;
    }
    f.lStartFrame = RoundHalfEven(*value);
    f.ctrlSlider->SetValue(f.lStartFrame);
    f.ctrlSlider->SetSelStart(f.lStartFrame);
    f.ctrlSlider->SetSelLength(LabelFrame(f.lblStopFrameValue) - f.lStartFrame);
    ShowSelectedFrameLabels(f);
    // Copies the time that ShowSelectedFrameLabels has just written for the new frame, so it has
    // to come after that call.
    f.lblStartTimeValue->setText(f.lblCurrentTimeValue->text());
    GrabSelectedFrame(f);
    // SetLength looks up the frame under the position it gets, so it is given the position that
    // reads back as lStartFrame, not the marker's drawn edge. Without frames the division has no
    // meaning and the marker stays.
    if (f.lFrameCount != 0) SetLength(f, f.PositionBarWidth * f.lStartFrame / f.lFrameCount);
    SelectionChanged(f);
}

void SetEnd(frmSplitter& f) {
    if (!f.bFileLoaded) return;
    std::optional<double> value = CheckedEntry(f, f.txtEnd);
    if (value && *value < f.lStartFrame) {
        f.Prompts().Message(
            QStringLiteral(
                "The ending frame number must be higher than the starting frame number."),
            PromptIcon::Warning);
        value.reset();
    }
    if (!value) {
        SelectionChanged(f);  // the refused entry gives way to the current end
        return;
    }
    // The slider moves first because the reaction on lblStopFrameValue works out the stop time
    // from the slider, not from the label's own text.
    f.ctrlSlider->SetValue(RoundHalfEven(*value));
    SliderScrolled(f);
    f.lblStopFrameValue->setText(QString::number(f.ctrlSlider->value()));
    f.lEndFrame = RoundHalfEven(*value);
    f.lStartFrame = LabelFrame(f.lblStartFrameValue);
    f.ctrlSlider->SetSelStart(LabelFrame(f.lblStartFrameValue));
    f.ctrlSlider->SetSelLength(LabelFrame(f.lblStopFrameValue) - LabelFrame(f.lblStartFrameValue));
    f.bSnapshotPending = true;
    if (f.dFrameRate != 0) {
        // The grab takes seconds: frame 250 at 25 frames per second is 10 s. It fills picPreview,
        // which is then copied to the end panel.
        GrabFrame(f, f.lEndFrame / f.dFrameRate);
        f.imgPreviewStop->setPixmap(f.picPreview->pixmap());
    }
    Pump();
    if (f.lFrameCount != 0) SetLength2(f, f.PositionBarWidth * f.lEndFrame / f.lFrameCount);
    f.bAutoButton = false;
    SelectionChanged(f);
}

void StartFromSelected(frmSplitter& f) {
    f.txtStart->setText(QString::number(f.ctrlSlider->value()));
    SetStart(f);
}

void EndFromSelected(frmSplitter& f) {
    f.txtEnd->setText(QString::number(f.ctrlSlider->value()));
    SetEnd(f);
}

void StartAtFirstFrame(frmSplitter& f) {
    f.txtStart->setText(QStringLiteral("0"));
    SetStart(f);
}

void EndAtLastFrame(frmSplitter& f) {
    f.txtEnd->setText(QString::number(f.lFrameCount));
    SetEnd(f);
}

void StepStart(frmSplitter& f, int delta) {
    if (f.bAutoButton) return;
    // While this is set, further steps return at once, RefreshSelectedFrame does nothing and the
    // undo commands are refused.
    f.bAutoButton = true;
    // The inner max keeps the upper bound from falling below 0, as std::clamp needs. A step down
    // from 0 stays at 0.
    int n = std::clamp(LabelFrame(f.lblStartFrameValue) + delta, 0, std::max(0, f.lFrameCount));
    f.ctrlSlider->SetValue(n);
    f.lblStartFrameValue->setText(QString::number(n));
    f.txtStart->setText(QString::number(n));
    f.bSnapshotPending = true;
    ShowSelectedFrameLabels(f);
    f.lStartFrame = n;
    f.ctrlSlider->SetSelStart(n);
    f.ctrlSlider->SetSelLength(LabelFrame(f.lblStopFrameValue) - n);
    f.lblStartTimeValue->setText(f.lblCurrentTimeValue->text());
    // Stepping down leaves the marker and the applied start to SetLength; stepping up places the
    // marker, copies the preview and fits the selection bar right here.
    if (delta < 0) {
        GrabFrame(f, CurrentFrameTime(f));
        if (f.lFrameCount != 0) SetLength(f, f.PositionBarWidth * n / f.lFrameCount);
    } else {
        PlaceStartMarkerForFrame(f, n);
        GrabFrame(f, CurrentFrameTime(f));
        Pump();
        f.imgPreviewStart->setPixmap(f.picPreview->pixmap());
        Pump();
        FitSelectionBar(f);
    }
    // Cleared before SelectionChanged, because Editable answers no while the flag is set and Undo
    // would stay disabled.
    f.bAutoButton = false;
    SelectionChanged(f);
}

void StepEnd(frmSplitter& f, int delta) {
    if (f.bAutoButton || !f.bFileLoaded) return;
    // The timer is started again near the end, so an early return added below this line would
    // leave it stopped.
    f.tmrTimer->stop();
    f.bAutoButton = true;
    int n = std::clamp(LabelFrame(f.lblStopFrameValue) + delta, 0, std::max(0, f.lFrameCount));
    f.ctrlSlider->SetValue(n);
    f.txtEnd->setText(QString::number(n));
    f.lblCurrentFrameValue->setText(QString::number(n));
    if (f.dFrameRate != 0) f.lblCurrentTimeValue->setText(FrameTimeText(n, f.dFrameRate));
    f.lblStopFrameValue->setText(QString::number(n));
    f.lEndFrame = n;
    f.lStartFrame = LabelFrame(f.lblStartFrameValue);
    f.ctrlSlider->SetSelStart(f.lStartFrame);
    f.ctrlSlider->SetSelLength(n - f.lStartFrame);
    f.bSnapshotPending = true;
    PlaceEndMarkerForFrame(f, n);
    GrabFrame(f, CurrentFrameTime(f), true);
    Pump();
    f.imgPreviewStop->setPixmap(f.picPreview->pixmap());
    Pump();
    f.bAutoButton = false;
    f.tmrTimer->start();
    SelectionChanged(f);
}

void ShowSelectedFrameLabels(frmSplitter& f) {
    f.lblCurrentFrameValue->setText(QString::number(f.ctrlSlider->value()));
    // Without a frame rate the time label keeps its previous text.
    if (f.dFrameRate != 0)
        f.lblCurrentTimeValue->setText(FrameTimeText(f.ctrlSlider->value(), f.dFrameRate));
}

void SliderScrolled(frmSplitter& f) {
    if (!f.bFileLoaded) return;
    ShowSelectedFrameLabels(f);
    // Only asks for a picture; RefreshSelectedFrame grabs it later, so several moves between two
    // refreshes cost one grab.
    f.bSnapshotPending = true;
}
