// Dispatch tables of the toolbar and the menus, one row per button or entry.
#include "shell/commands.h"

#include <QAction>
#include <QToolBar>

#include "render/preview_commands.h"
#include "render/save_command.h"
#include "render/split_in_half.h"
#include "render/step_through.h"
#include "shell/command_enabling.h"
#include "shell/frm_splitter.h"
#include "shell/help_windows.h"
#include "shell/layout_pass.h"
#include "shell/tools.h"
#include "source/keyframes.h"
#include "source/open_movie.h"
#include "source/selection_editing.h"
#include "source/selection_undo.h"

namespace {

using Command = void (*)(frmSplitter&);

// The menu entry's state is the one that counts, so a click on the button does nothing while File
// > Save As is disabled.
void SaveAsButton(frmSplitter& f) {
    if (f.mnuSave->isEnabled()) SaveCommand(f);
}

// Follows File > Play in the same way.
void PlayButton(frmSplitter& f) {
    if (f.mnuPlay->isEnabled()) PlaySavedFile(f);
}

// Follows the Preview button of the hidden file strip, which DisableCommands and EnableCommands
// switch.
void PreviewButton(frmSplitter& f) {
    if (f.cmdPreview->isEnabled()) PreviewSource(f);
}

void StepThroughButton(frmSplitter& f) {
    // Set before the toggle, because a starting run returns only at its end and ToolbarButtonClick
    // reads this flag during it. EndStepThrough clears it.
    f.bPlayTrimmed = true;
    // A second click, meant to stop, passes through here as well; the stop branch of
    // ToggleStepThrough then enables everything again.
    DisableCommands(f);
    f.ToolButton(QStringLiteral("PreviewTrimmed"))->setEnabled(true);
    ToggleStepThrough(f);
}

// The Start panel's title label acts as the switch: while it is disabled the click is ignored.
void FirstFrameButton(frmSplitter& f) {
    if (f.Label4->isEnabled()) StartAtFirstFrame(f);
}

// The End panel's title label does the same for the end.
void LastFrameButton(frmSplitter& f) {
    if (f.Label5->isEnabled()) EndAtLastFrame(f);
}

// Only raises the flag; the work under way has to look at it and end by itself.
void StopButton(frmSplitter& f) { f.bCancel = true; }

// Each key must match the object name that BuildToolbar gives the button, apart from case; a
// button without a row here does nothing when clicked.
const struct {
    const char* key;
    Command command;
} kToolbar[] = {
    {"FileOpen", OpenMovie},
    {"SaveAs", SaveAsButton},
    {"Play", PlayButton},
    {"ShowHide", ToggleSelectedPanel},
    {"PreviewFromDisk", PreviewButton},
    {"PreviewTrimmed", StepThroughButton},
    {"FirstFrame", FirstFrameButton},
    {"LastFrame", LastFrameButton},
    {"Help", ShowGeneralHelp},
    {"Half", SplitInHalf},
    {"Exit", CloseMainWindow},
    {"Stop", StopButton},
};

// Pointers to members rather than actions, so the table can be constant and exist before any
// window does; ConnectCommands applies them to the actual window.
const struct {
    QAction* frmSplitter::*entry;
    Command command;
} kMenus[] = {
    {&frmSplitter::mnuNew, OpenMovie},
    {&frmSplitter::mnuSave, SaveCommand},
    {&frmSplitter::mnuPlay, PlaySavedFile},
    {&frmSplitter::mnuExit, CloseMainWindow},
    {&frmSplitter::mnuUndo, UndoSelection},
    {&frmSplitter::mnuRedo, RedoSelection},
    {&frmSplitter::mnuMarkStart, MarkStartAtSelected},
    {&frmSplitter::mnuMarkEnd, MarkEndAtSelected},
    {&frmSplitter::mnuPreviousKeyframe, GoToPreviousKeyframe},
    {&frmSplitter::mnuNextKeyframe, GoToNextKeyframe},
    {&frmSplitter::mnuPlaySelection, PlaySelection},
    {&frmSplitter::mnuHideSelected, ToggleSelectedPanel},
    {&frmSplitter::mnuBatchEncoder, StartBatchEncoder},
    {&frmSplitter::mnuHedrix, StartHeaderWriter},
    {&frmSplitter::mnuCapture, StartCaptureTool},
    {&frmSplitter::mnuConvert, StartConverter},
    {&frmSplitter::mnuIndeo, StartIndeoEncoder},
    {&frmSplitter::mnuVirtualDub, StartVirtualDub},
    {&frmSplitter::mnuWinMedia, StartWindowsMediaEncoder},
    {&frmSplitter::mnuGenHelp, ShowGeneralHelp},
    {&frmSplitter::mnuSupport, ShowSupport},
    {&frmSplitter::mnuAbout, ShowAbout},
};

}  // namespace

void ToolbarButtonClick(frmSplitter& f, const QString& key) {
    // The running step-through ends before the new command starts, so a click on "Half" first
    // restores the controls and then opens its dialog. "PreviewTrimmed" is excepted because its
    // own command is the toggle; stopping here too would start the run again.
    if (f.bPlayTrimmed && key.compare(QLatin1String("PreviewTrimmed"), Qt::CaseInsensitive) != 0)
        ToggleStepThrough(f);
    for (const auto& row : kToolbar) {
        if (key.compare(QLatin1String(row.key), Qt::CaseInsensitive) == 0) {
            row.command(f);
            return;
        }
    }
}

void CloseMainWindow(frmSplitter& f) { f.close(); }

// Needs the menus, the toolbar and the file strip to be built already, as it reads their pointers.
// The window is the context of each connection, so they end with it.
void ConnectCommands(frmSplitter& f) {
    QObject::connect(f.Toolbar1, &QToolBar::actionTriggered, &f,
                     [&f](QAction* button) { ToolbarButtonClick(f, button->objectName()); });
    for (const auto& row : kMenus) {
        // The lambda keeps its own copy of the function pointer and so does not depend on the
        // loop's row.
        Command command = row.command;
        QObject::connect(f.*row.entry, &QAction::triggered, &f, [&f, command] { command(f); });
    }
    // The hidden file strip's buttons carry the source preview and the step-through toggle.
    QObject::connect(f.cmdPreview, &QPushButton::clicked, &f, [&f] { PreviewSource(f); });
    // This way in leaves bPlayTrimmed alone, so toolbar clicks do not stop a run that was started
    // here.
    QObject::connect(f.cmdPlay, &QPushButton::clicked, &f, [&f] { ToggleStepThrough(f); });
}
