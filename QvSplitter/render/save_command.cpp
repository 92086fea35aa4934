// The Save command.
#include "render/save_command.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QToolBar>
#include <limits>

#include "render/render_trimmed_clip.h"
#include "shell/busy_cursor.h"
#include "shell/command_enabling.h"
#include "shell/frm_splitter.h"
#include "source/file_helpers.h"
#include "source/file_names.h"
#include "source/position_bar.h"

namespace {

constexpr double kEndMarkerDesignLeft = 8505;  // twips

// Step 6: true when the target is free to write (after deleting an old file on Yes).
bool ClearTarget(frmSplitter& f, const QString& target) {
    if (!QFileInfo::exists(target)) return true;
    PromptAnswer answer =
        f.Prompts().Message(QStringLiteral("A file named ") + target +
                                QStringLiteral(" already exists.\nDo you want to replace it?"),
                            PromptIcon::Question, PromptButtons::YesNo);
    if (answer != PromptAnswer::Yes) return false;
    bool removed = QFile::remove(target);
    Pump();
    if (removed && !QFileInfo::exists(target)) return true;
    f.Prompts().Message(QStringLiteral("There was a sharing error trying to delete the old file.\n"
                                       "Please use another name or manually delete the old file "
                                       "and refresh Explorer."),
                        PromptIcon::Critical, PromptButtons::Ok);
    return false;
}

}  // namespace

void SaveCommand(frmSplitter& f) {
    f.lblWriteFileName->setText(
        FreeSuggestedTarget(f.lblReadFileName->text(), f.lSaveCount, FileOrLinkExists));
    QString chosen =
        f.Prompts().SaveFileName(QtNameFilter(SetFilter()), f.lblWriteFileName->text());
    if (chosen.isEmpty()) return;
    f.lblWriteFileName->setText(chosen);
    f.lblPlaybackFileName->setText(chosen);
    if (f.ctrlSlider->SelLength() == 0) {
        double left = f.picSplitter2->Left();
        SetLength2(f, left > 0 ? left : kEndMarkerDesignLeft);
    }
    if (!ClearTarget(f, chosen)) return;

    BusyCursor busy(Qt::BusyCursor);
    if (f.lSaveCount < std::numeric_limits<int32_t>::max()) ++f.lSaveCount;
    DisableCommands(f);
    QAction* stop = f.ToolButton(QStringLiteral("Stop"));
    stop->setVisible(true);
    f.bCancel = false;
    RenderTrimmedClip(f);
    stop->setVisible(false);
    EnableCommands(f);
    busy.Restore();
    f.mnuPlay->setEnabled(true);
    f.ToolButton(QStringLiteral("Play"))->setEnabled(true);
}
