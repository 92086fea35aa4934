// The busy state: every command off but Stop and Exit, and back on afterwards.
#include "shell/command_enabling.h"

#include <QAction>
#include <QLabel>

#include "window_fixture.h"

namespace {

using CommandEnablingTest = SplitterWindowTest;

// Every keyed toolbar button but Stop. The Exit button is among them: while busy, only the Exit
// entry of the menu stays on.
const char* const kBusyButtons[] = {
    "FileOpen",  "SaveAs", "Play", "ShowHide", "PreviewFromDisk", "PreviewTrimmed", "FirstFrame",
    "LastFrame", "Help",   "Half", "Exit"};

// Collected per window, so that the same controls are checked for going off and for coming back.
std::vector<QWidget*> EditingControls(frmSplitter& f) {
    return {f.PositionBar,  f.cmdPreview, f.cmdSelStart, f.Command2, f.Command1,
            f.cmdSetStop,   f.ctrlSlider, f.txtEnd,      f.txtStart, f.cmdStartUp,
            f.cmdStartDown, f.cmdEndUp,   f.cmdEndDown,  f.cmdPlay};
}

TEST_F(CommandEnablingTest, BusyStateLeavesOnlyStopAndExit) {
    Open(TestMovie::Avi);
    frmSplitter& f = *window;
    f.ToolButton("Stop")->setVisible(true);  // as the save command shows it

    DisableCommands(f);
    for (const char* key : kBusyButtons) EXPECT_FALSE(f.ToolButton(key)->isEnabled()) << key;
    EXPECT_TRUE(f.ToolButton("Stop")->isEnabled());
    for (QAction* entry : {f.mnuNew, f.mnuSave, f.mnuPlay}) EXPECT_FALSE(entry->isEnabled());
    for (QWidget* control : EditingControls(f))
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    for (QLabel* link : {f.lblSaveAs, f.lblFileName, f.lblPlay}) {
        EXPECT_FALSE(link->isEnabled());
        // isHidden asks whether the label itself was hidden, so the answer does not depend on the
        // window being on screen, as isVisible would.
        EXPECT_TRUE(link->isHidden());
    }
    ASSERT_TRUE(f.mnuExit->isEnabled());

    // Play comes on with the rest, though nothing has been saved yet.
    EnableCommands(f);
    for (const char* key : kBusyButtons) EXPECT_TRUE(f.ToolButton(key)->isEnabled()) << key;
    for (QAction* entry : {f.mnuNew, f.mnuSave, f.mnuPlay}) EXPECT_TRUE(entry->isEnabled());
    for (QWidget* control : EditingControls(f))
        EXPECT_TRUE(control->isEnabled()) << control->metaObject()->className();
    for (QLabel* link : {f.lblSaveAs, f.lblFileName, f.lblPlay}) {
        EXPECT_TRUE(link->isEnabled());
        EXPECT_FALSE(link->isHidden());
    }

    // The editing commands work again after a busy phase.
    f.txtStart->setText("12");
    // The click has to take the typed 12 over as the start frame, which shows that the command
    // works again and does not merely look enabled.
    f.cmdSelStart->click();
    EXPECT_EQ(f.lStartFrame, 12);
}

TEST_F(CommandEnablingTest, ExitClosesTheWindowWhileBusy) {
    Open(TestMovie::Avi);
    frmSplitter& f = *window;
    // The window must be on screen first; otherwise the check at the end would hold without Exit
    // having closed anything.
    f.show();
    DisableCommands(f);
    f.mnuExit->trigger();
    EXPECT_FALSE(f.isVisible());
}

TEST_F(CommandEnablingTest, StartUpStateHasStopHiddenAndSavingOff) {
    frmSplitter& f = *window;
    EXPECT_FALSE(f.ToolButton("Stop")->isVisible());
    for (const char* key : {"SaveAs", "Play", "PreviewTrimmed", "Half"})
        EXPECT_FALSE(f.ToolButton(key)->isEnabled()) << key;
    for (QAction* entry : {f.mnuSave, f.mnuPlay}) EXPECT_FALSE(entry->isEnabled());
    int keyed = 0;  // the twelve keys; separators have no key
    // Adds 1 for each action with an object name, so separators count as 0.
    for (QAction* action : f.Toolbar1->actions()) keyed += action->objectName().isEmpty() ? 0 : 1;
    EXPECT_EQ(keyed, 12);
}

}  // namespace
