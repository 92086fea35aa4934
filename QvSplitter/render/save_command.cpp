// The Save command.
#include "render/save_command.h"

#include <QAction>
#include <QFileInfo>
#include <QProgressBar>
#include <QToolBar>
#include <limits>

#include "output-file/output_file.h"
#include "render/render_trimmed_clip.h"
#include "shell/busy_cursor.h"
#include "shell/command_enabling.h"
#include "shell/frm_splitter.h"
#include "source/file_helpers.h"
#include "source/file_names.h"
#include "source/position_bar.h"

namespace {

// Stands in for the end marker's position when the marker reports none above 0.
constexpr double kEndMarkerDesignLeft = 8505;  // twips

// Refuses a target the clip cannot be written to: the open movie itself, or a folder.
bool TargetIsFree(frmSplitter& f, const QString& target) {
    TargetClash clash = ClashOf(target.toStdString(), f.sSourceFile.toStdString());
    if (clash == TargetClash::None) return true;
    f.Prompts().Message(
        target +
            (clash == TargetClash::IsSource ? QStringLiteral(" is the movie that is open.\n")
                                            : QStringLiteral(" is a folder.\n")) +
            QStringLiteral("Please choose another name."),
        PromptIcon::Critical, PromptButtons::Ok);
    return false;
}

// Step 6: whether to go on. The old file is not deleted: the finished clip replaces it.
bool AskToReplace(frmSplitter& f, const QString& target, bool& replace) {
    QFileInfo existing(target);
    // exists() follows links and is false for one whose destination is missing; the second test
    // makes such a link count as something to be replaced as well.
    replace = existing.exists() || existing.isSymLink();
    if (!replace) return true;
    PromptAnswer answer =
        f.Prompts().Message(QStringLiteral("A file named ") + target +
                                QStringLiteral(" already exists.\nDo you want to replace it?"),
                            PromptIcon::Question, PromptButtons::YesNo);
    return answer == PromptAnswer::Yes;
}

}  // namespace

void SaveCommand(frmSplitter& f) {
    // The suggestion depends on the save count, which is raised below, and on which names are
    // already taken.
    f.lblWriteFileName->setText(
        FreeSuggestedTarget(f.lblReadFileName->text(), f.lSaveCount, FileOrLinkExists));
    QString chosen =
        f.Prompts().SaveFileName(QtNameFilter(SetFilter()), f.lblWriteFileName->text());
    if (chosen.isEmpty()) return;
    // RenderTrimmedClip takes its target from this label, so the label must hold the chosen path
    // before the render starts.
    f.lblWriteFileName->setText(chosen);
    f.lblPlaybackFileName->setText(chosen);
    // With nothing selected, a length is set from the end marker's position, so the render does
    // not begin with an empty clip.
    if (f.ctrlSlider->SelLength() == 0) {
        double left = f.picSplitter2->Left();
        SetLength2(f, left > 0 ? left : kEndMarkerDesignLeft);
    }
    bool replace = false;
    // The clash test comes first, so the user is not asked about replacing the open movie or a
    // folder. Both refusals return before the busy state begins and leave nothing to undo.
    if (!TargetIsFree(f, chosen) || !AskToReplace(f, chosen, replace)) return;

    BusyCursor busy(Qt::BusyCursor);
    // The count stops at its largest value, because adding to it there would overflow a signed
    // integer.
    if (f.lSaveCount < std::numeric_limits<int32_t>::max()) ++f.lSaveCount;
    DisableCommands(f);
    QAction* stop = f.ToolButton(QStringLiteral("Stop"));
    stop->setVisible(true);
    // Cleared before the render; a flag left from an earlier cancelled save would end the polling
    // loop on its first pass.
    f.bCancel = false;
    RenderTrimmedClip(f, replace);
    stop->setVisible(false);
    EnableCommands(f);
    busy.Restore();
    // Set after EnableCommands, so that its choice of enabled commands does not override this one.
    f.mnuPlay->setEnabled(true);
    f.ToolButton(QStringLiteral("Play"))->setEnabled(true);
}
