// Opening the preview player from the main window.
#include "render/preview_commands.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>

#include "render/frm_preview.h"
#include "render/preview_player.h"
#include "shell/busy_cursor.h"
#include "shell/frm_splitter.h"
#include "shell/wait_seconds.h"
#include "source/open_movie.h"

namespace {

// A folder fails this test as well as a missing path, so the callers hand FileOpen the path of an
// existing file.
bool IsFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// One pixel (15 twips) along and back, as the player is first shown without waiting.
void Nudge(frmPreview& p, int dx, int dy) {
    p.move(p.pos() + QPoint(dx, dy));
    Pump();
    p.move(p.pos() - QPoint(dx, dy));
    Pump();
}

}  // namespace

void ShowPlayerModal(frmPreview& p) {
    // Qt applies a changed modality when a window is next shown, which is why callers that have
    // shown the player hide it again before coming here.
    p.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(&p, &frmPreview::Unloaded, &loop, &QEventLoop::quit);
    p.show();
    // The connection to quit is made before the window is shown, and the loop is entered only if
    // the window is still visible. Otherwise a player closed during show() would leave the loop
    // waiting for a signal that had already gone by.
    if (p.isVisible()) loop.exec();
}

void PreviewSource(frmSplitter& f) {
    if (f.lblReadFileName->text().isEmpty()) {
        OpenMovie(f);
        // The name is still empty when OpenMovie brought no movie, so the preview ends here
        // without a message.
        if (f.lblReadFileName->text().isEmpty()) return;
        WaitSeconds(2);
    }
    const QString path = f.lblReadFileName->text();
    if (f.bOpenFailed || !IsFile(path)) return;
    frmPreview player;
    player.show();
    Nudge(player, -1, 0);
    player.hide();
    player.setWindowTitle("Previewing " + path);
    FileOpen(player, path);
    // The main window is hidden just for the modal part; ShowPlayerModal returns after the player
    // is closed, and the window comes back then.
    f.hide();
    ShowPlayerModal(player);
    f.show();
}

void PlaySelection(frmSplitter& f) {
    const QString path = f.sSourceFile;
    // The frame rate is tested here because it is the divisor below, and an end at or before the
    // start counts as no selection.
    if (!f.bFileLoaded || f.dFrameRate <= 0 || f.lEndFrame <= f.lStartFrame || !IsFile(path))
        return;
    frmPreview player;
    player.setWindowTitle(
        QStringLiteral("Previewing frames %1 to %2 of ").arg(f.lStartFrame).arg(f.lEndFrame - 1) +
        path);
    // FileOpen already starts playing from 0, and PlayRange then pauses and moves to the range.
    // With frames 50 to 100 at 25 frames per second the range runs from 2.0 s to 4.0 s, and the
    // title names 50 to 99 because the end frame is exclusive.
    FileOpen(player, path);
    // The frames start .. end - 1: from the start frame's time up to the end frame's.
    PlayRange(player, f.lStartFrame / f.dFrameRate, f.lEndFrame / f.dFrameRate);
    ShowPlayerModal(player);
}

void PlaySavedFile(frmSplitter& f) {
    const QString path = f.lblPlaybackFileName->text();
    if (path.isEmpty()) {
        f.Prompts().Message(QStringLiteral("No target file has been saved."),
                            PromptIcon::Information);
        return;
    }
    // The label keeps its path even if the file has since gone; in that case nothing opens.
    if (!IsFile(path)) return;
    frmPreview player;
    player.setWindowTitle("Previewing " + path);
    FileOpen(player, path);
    player.show();
    Pump();
    Nudge(player, 0, -1);
    // Hidden so that ShowPlayerModal can show it afresh as a modal window; the movie, started by
    // FileOpen, is not stopped for this.
    player.hide();
    ShowPlayerModal(player);
}
