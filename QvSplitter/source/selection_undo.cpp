// Keeping the entry boxes and the undo history in step with the selection.
#include "source/selection_undo.h"

#include <QScopedValueRollback>

#include "shell/frm_splitter.h"
#include "source/selection_editing.h"
#include "source/time_text.h"

namespace {

SelectionRange Current(const frmSplitter& f) { return {f.lStartFrame, f.lEndFrame}; }

// The boxes show the current start and end, and the clip line the frames the save holds.
void ShowInBoxes(frmSplitter& f) {
    f.txtStart->setText(QString::number(f.lStartFrame));
    f.txtEnd->setText(QString::number(f.lEndFrame));
    const QString line = ClipLineText(f.lblStartTimeValue->text(), f.lblStopTimeValue->text());
    if (!line.isEmpty())
        f.lblNet->setText(line + "  " + ClipFramesText(f.lStartFrame, f.lEndFrame));
}

// The selection can be edited: a movie is open and no busy phase holds the entry boxes.
bool Editable(const frmSplitter& f) {
    return f.bFileLoaded && f.txtStart->isEnabled() && !f.bStepping && !f.bAutoButton;
}

void EnableUndo(frmSplitter& f) {
    const bool editable = Editable(f);
    f.mnuUndo->setEnabled(editable && f.oSelectionHistory.CanUndo());
    f.mnuRedo->setEnabled(editable && f.oSelectionHistory.CanRedo());
}

// Start and end are set in the order that keeps the start at or before the end throughout,
// so neither entry is refused on the way.
void Apply(frmSplitter& f, SelectionRange range) {
    {
        QScopedValueRollback hold(f.bHoldSelectionHistory, true);
        // A tick click may have left the start after the end; the end goes to the last frame
        // first, so both entries pass.
        if (range.start > f.lEndFrame && range.end < f.lStartFrame) {
            f.txtEnd->setText(QString::number(f.lFrameCount));
            SetEnd(f);
        }
        auto set_start = [&f, &range] {
            f.txtStart->setText(QString::number(range.start));
            SetStart(f);
        };
        auto set_end = [&f, &range] {
            f.txtEnd->setText(QString::number(range.end));
            SetEnd(f);
        };
        if (range.start <= f.lEndFrame) {
            set_start();
            set_end();
        } else {
            set_end();
            set_start();
        }
    }
    ShowInBoxes(f);
    EnableUndo(f);
}

}  // namespace

void SelectionChanged(frmSplitter& f) {
    ShowInBoxes(f);
    // A start after the end (a tick click allows it) is no range to return to.
    if (f.bHoldSelectionHistory || f.lStartFrame > f.lEndFrame) return;
    f.oSelectionHistory.Record(Current(f));
    EnableUndo(f);
}

void ResetSelectionHistory(frmSplitter& f) {
    ShowInBoxes(f);
    f.oSelectionHistory.Reset(Current(f));
    EnableUndo(f);
}

void UndoSelection(frmSplitter& f) {
    if (!Editable(f)) return;
    if (std::optional<SelectionRange> range = f.oSelectionHistory.Undo()) Apply(f, *range);
}

void RedoSelection(frmSplitter& f) {
    if (!Editable(f)) return;
    if (std::optional<SelectionRange> range = f.oSelectionHistory.Redo()) Apply(f, *range);
}

void MarkStartAtSelected(frmSplitter& f) {
    if (Editable(f)) StartFromSelected(f);
}

void MarkEndAtSelected(frmSplitter& f) {
    if (Editable(f)) EndFromSelected(f);
}

void EnableSelectionCommands(frmSplitter& f, bool enabled) {
    for (QAction* entry : {f.mnuMarkStart, f.mnuMarkEnd, f.mnuPlaySelection, f.mnuPreviousKeyframe,
                           f.mnuNextKeyframe})
        entry->setEnabled(enabled && f.bFileLoaded);
    if (enabled)
        EnableUndo(f);
    else
        for (QAction* entry : {f.mnuUndo, f.mnuRedo}) entry->setEnabled(false);
}
