// Closing the main window: refused during a step-through, otherwise it cleans up and stores
// the panel setting for the next start.
#include <QApplication>
#include <QFile>

#include "shell/frm_help.h"
#include "shell/help_windows.h"
#include "shell/settings.h"
#include "source/snapshots.h"
#include "startup_fixture.h"

namespace {

using ShutdownTest = StartupTest;

TEST_F(ShutdownTest, CloseDuringAStepThroughIsRefused) {
    ASSERT_TRUE(Load());
    frmSplitter& f = *window;
    // Set by hand, so no real step-through has to run while the exit command is triggered.
    f.bStepping = true;
    f.mnuExit->trigger();
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              "Cannot unload while the trimmed frames are being previewed.\n"
              "Stop the Trimmed Movie Preview and then exit.");
    // Still empty, so the refusal comes before the panel setting is stored.
    EXPECT_EQ(GetSetting("QvSplitter", "Init", "HideSelected"), "");
    // Left set, the flag would make a later close of this window be refused as well.
    f.bStepping = false;
}

TEST_F(ShutdownTest, CloseDeletesTheSnapshotClosesEveryWindowAndStoresThePanel) {
    ASSERT_TRUE(Load());
    Open(TestMovie::Avi);
    frmSplitter& f = *window;
    // Without this check the test that the snapshot is gone could pass because none was ever
    // written.
    ASSERT_TRUE(QFile::exists(SnapshotPath(f)));
    ShowGeneralHelp(f);
    auto* help = f.findChild<frmHelp*>();
    ASSERT_TRUE(help && help->isVisible());
    f.ToolButton("ShowHide")->trigger();  // the toggle itself stores nothing
    EXPECT_EQ(GetSetting("QvSplitter", "Init", "HideSelected"), "");

    f.ToolButton("Exit")->trigger();
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(help->isVisible());
    EXPECT_FALSE(QFile::exists(SnapshotPath(f)));
    EXPECT_FALSE(f.oMediaDet);
    // The panel was shown at load and toggled once, so the state stored at close is hidden.
    EXPECT_EQ(GetSetting("QvSplitter", "Init", "HideSelected"), "True");
    EXPECT_TRUE(prompts.messages.empty());
}

// The stored value starts as True and one toggle shows the panel again, so reading False proves
// that closing wrote the setting and did not merely leave the old one.
TEST_F(ShutdownTest, CloseWithoutASnapshotStillStoresThePanel) {
    Store("Init", "HideSelected", "True");
    ASSERT_TRUE(Load());
    frmSplitter& f = *window;
    ASSERT_FALSE(QFile::exists(SnapshotPath(f)));
    f.mnuHideSelected->trigger();
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(GetSetting("QvSplitter", "Init", "HideSelected"), "False");
}

}  // namespace
