// Split in half: the dialog, then end frame first, start frame second.
#include "render/split_in_half.h"

#include <QScopedValueRollback>

#include "render-recipe/rounding.h"
#include "render/frm_half.h"
#include "render/user_number.h"
#include "shell/busy_cursor.h"
#include "shell/frm_splitter.h"
#include "source/selection_editing.h"
#include "source/selection_undo.h"

int32_t MiddleFrame(int32_t frame_count) { return RoundHalfEven(frame_count / 2.0); }

void SplitInHalf(frmSplitter& f) {
    const QString half = UserNumberText(f.lFrameCount / 2.0);
    const QString whole = UserNumberText(f.lFrameCount);
    frmHalf dialog(&f);
    dialog.Option1[0]->setText("Start with frame 0 and end with frame " + half + ".");
    dialog.Option1[0]->setChecked(true);
    dialog.Option1[1]->setText("Start with frame " + half + " and end with frame " + whole + ".");
    dialog.CentreOnScreen();
    dialog.exec();  // the close box counts as OK
    if (dialog.bHalfCancelled) return;
    const int32_t middle = MiddleFrame(f.lFrameCount);
    const bool first_half = dialog.lHalfChoice == 1;
    {
        // One change for undo, not the end and the start on their own.
        QScopedValueRollback hold(f.bHoldSelectionHistory, true);
        const int32_t end = first_half ? middle : f.lFrameCount;
        // A start past the new end would refuse it: the start goes first then.
        if (f.lStartFrame > end) StartAtFirstFrame(f);
        f.txtEnd->setText(QString::number(end));
        SetEnd(f);
        Pump();
        f.ctrlSlider->SetValue(first_half ? 0 : middle);
        StartFromSelected(f);
        Pump();
    }
    SelectionChanged(f);
}
