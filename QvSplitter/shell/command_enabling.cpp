// Switching the main window's whole command surface off for a busy phase and on again.
//
// Each routine changes its controls in a fixed order; a missing control ends the run there
// and leaves the rest as it was.
#include "shell/command_enabling.h"

#include <QAction>
#include <QLabel>
#include <initializer_list>

#include "shell/frm_splitter.h"
#include "source/selection_undo.h"

namespace {

// Stops at the first null and returns false; controls before it keep their new state and those
// after it are not touched. Callers name the type because a list mixes buttons, boxes and sliders
// that share only a base class.
template <typename Control>
bool SetEnabled(std::initializer_list<Control*> controls, bool enabled) {
    for (Control* control : controls) {
        if (!control) return false;
        control->setEnabled(enabled);
    }
    return true;
}

// The same stop-at-the-first-gap rule, with each key looked up among the toolbar's actions by
// object name.
bool SetButtonsEnabled(const frmSplitter& f, std::initializer_list<const char*> keys,
                       bool enabled) {
    for (const char* key : keys) {
        QAction* button = f.ToolButton(QString::fromLatin1(key));
        if (!button) return false;
        button->setEnabled(enabled);
    }
    return true;
}

bool SetLinksShown(frmSplitter& f, bool shown) {
    for (QLabel* link : {f.lblSaveAs, f.lblFileName, f.lblPlay}) {
        if (!link) return false;
        // Showing a link here sets only its own flag; it stays off the screen as long as the strip
        // that holds it is hidden.
        link->setEnabled(shown);
        link->setVisible(shown);
    }
    return true;
}

bool SetStepButtonsEnabled(frmSplitter& f, bool enabled) {
    return SetEnabled<QWidget>({f.cmdStartUp, f.cmdStartDown, f.cmdEndUp, f.cmdEndDown}, enabled);
}

}  // namespace

// The selection commands go first, so they are off even when a missing control ends the run early.
// Each failed group returns at once, which is what keeps the fixed order.
void DisableCommands(frmSplitter& f) {
    EnableSelectionCommands(f, false);
    if (!SetEnabled<QWidget>({f.PositionBar}, false)) return;
    if (!SetEnabled<QAction>({f.mnuNew, f.mnuSave}, false)) return;
    // "Stop" is left out on purpose of the list, since it has to be clickable while the rest is
    // off. The step-through switches "PreviewTrimmed" and "Half" back on after this call.
    if (!SetButtonsEnabled(f,
                           {"SaveAs", "FileOpen", "PreviewTrimmed", "Half", "Play", "ShowHide",
                            "PreviewFromDisk", "FirstFrame", "LastFrame", "Help", "Exit"},
                           false))
        return;
    if (!SetEnabled<QWidget>({f.cmdPlay}, false) || !SetLinksShown(f, false)) return;
    if (!SetEnabled<QAction>({f.mnuPlay}, false)) return;
    if (!SetEnabled<QWidget>({f.cmdPreview, f.cmdSelStart, f.Command2, f.Command1, f.cmdSetStop,
                              f.ctrlSlider, f.txtEnd, f.txtStart},
                             false))
        return;
    SetStepButtonsEnabled(f, false);
}

// Takes no account of what was enabled before DisableCommands: everything listed comes on, so a
// caller that wants a control off must switch it off afterwards.
void EnableCommands(frmSplitter& f) {
    if (!SetEnabled<QWidget>({f.PositionBar}, true)) return;
    if (!SetEnabled<QAction>({f.mnuNew, f.mnuSave}, true)) return;
    if (!SetButtonsEnabled(f,
                           {"SaveAs", "FileOpen", "PreviewTrimmed", "Half", "ShowHide",
                            "PreviewFromDisk", "FirstFrame", "LastFrame", "Help", "Exit"},
                           true))
        return;
    if (!SetEnabled<QAction>({f.mnuPlay}, true) || !SetButtonsEnabled(f, {"Play"}, true)) return;
    if (!SetLinksShown(f, true)) return;
    if (!SetEnabled<QWidget>({f.cmdPreview, f.cmdSelStart, f.Command2, f.cmdPlay, f.Command1,
                              f.cmdSetStop, f.ctrlSlider, f.txtEnd, f.txtStart},
                             true))
        return;
    SetStepButtonsEnabled(f, true);
    // Last here but first in DisableCommands: the selection commands come back only when every
    // control before them was found.
    EnableSelectionCommands(f, true);
}
