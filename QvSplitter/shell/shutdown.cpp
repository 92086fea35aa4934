// The close sequence of the main window.
#include "shell/shutdown.h"

#include <QApplication>

#include "shell/busy_cursor.h"
#include "shell/frm_splitter.h"
#include "shell/remembered_choices.h"
#include "shell/settings.h"
#include "shell/shell_files.h"
#include "source/file_helpers.h"
#include "source/snapshots.h"

namespace {

// The snapshot lives in the window's private temporary folder.
void DeleteSnapshot(const frmSplitter& f) {
    // Without a temporary folder there is no private place to delete from.
    if (f.sTempDirectory.isEmpty()) return;
    // A local copy is needed because ShellDeleteFile may change the text it is given.
    QString snapshot = SnapshotPath(f);
    if (PathFound(snapshot)) ShellDeleteFile(snapshot, false, false, false);
}

void CloseOtherWindows(frmSplitter& f) {
    // Hidden windows are left alone, and the main window is skipped because its own close is being
    // decided.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != &f && window->isVisible()) window->close();
}

}  // namespace

// The refusal is decided before anything is released, so a refused close leaves the window fully
// usable. After that point the snapshot and media detector are gone, and the close goes ahead.
bool CloseQuery(frmSplitter& f) {
    if (f.bStepping) {
        f.Prompts().Message(QStringLiteral("Cannot unload while the trimmed frames are being "
                                           "previewed.\nStop the Trimmed Movie Preview and then "
                                           "exit."),
                            PromptIcon::Warning);
        return true;
    }
    Pump();
    Pump();
    DeleteSnapshot(f);
    Pump();
    f.oMediaDet.Reset();
    Pump();
    CloseOtherWindows(f);
    RememberWindowPlace(f);
    // ReadPanelSetting looks for the text "True" at the next start, so the spelling must match.
    SaveSetting(QStringLiteral("QvSplitter"), QStringLiteral("Init"),
                QStringLiteral("HideSelected"),
                f.bHideSelected ? QStringLiteral("True") : QStringLiteral("False"));
    return false;
}
