// Start-up: the settings it reads, the rights message, the window's first state and the
// Tools entries it shows.
#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include "registry/store.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "startup_fixture.h"

namespace {

// Nothing is stored or placed before Load, so this pins the defaults: panel shown, default size
// and output target, and only those tools that need no program.
TEST_F(StartupTest, FirstRunWithAnEmptyStore) {
    ASSERT_TRUE(Load());
    frmSplitter& f = *window;
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.bHideSelected);
    EXPECT_EQ(ActionCaption(f.mnuHideSelected), "Hide Selected Panel");
    EXPECT_EQ(f.ToolButton("ShowHide")->toolTip(), "Hide Selected Panel");
    EXPECT_FALSE(f.pnlPreview->isHidden());
    // The frame size counts the window's borders and title bar, so the client area may be smaller.
    EXPECT_EQ(f.frameGeometry().size(), QSize(640, 480));
    EXPECT_TRUE(QRegularExpression("^Qv Rerevero and Rozodez - Full Version \\d+\\.\\d+\\.\\d+$")
                    .match(f.windowTitle())
                    .hasMatch())
        << f.windowTitle().toStdString();
    // GetSetting gives an empty string for a missing key, so this shows that loading itself wrote
    // a value to the new store.
    EXPECT_FALSE(GetSetting("QvSplitter", "Startup", "Init").isEmpty());
    // The output folder and the default target.
    EXPECT_TRUE(QDir(output_base + "/Output").exists());
    EXPECT_EQ(f.lblWriteFileName->text(), output_base + "/Output/Output.avi");
    EXPECT_EQ(f.lblPlaybackFileName->text(), output_base + "/Output/Output.avi");
    // Together the two checks ask for exactly one closing slash, so a file name can be appended
    // directly.
    EXPECT_TRUE(f.sTempDirectory.endsWith('/'));
    EXPECT_FALSE(f.sTempDirectory.endsWith("//"));
    // The first state of the commands.
    EXPECT_FALSE(f.ToolButton("Stop")->isVisible());
    // The test has opened no movie, so these commands start disabled, while those in the next list
    // work without one.
    for (const char* key : {"SaveAs", "Play", "PreviewTrimmed", "Half"})
        EXPECT_FALSE(f.ToolButton(key)->isEnabled()) << key;
    for (const char* key :
         {"FileOpen", "ShowHide", "PreviewFromDisk", "FirstFrame", "LastFrame", "Help", "Exit"})
        EXPECT_TRUE(f.ToolButton(key)->isEnabled()) << key;
    EXPECT_FALSE(f.PositionBar->isEnabled());
    EXPECT_TRUE(f.mnuNew->isEnabled());
    EXPECT_FALSE(f.mnuSave->isEnabled());
    EXPECT_FALSE(f.mnuPlay->isEnabled());
    EXPECT_TRUE(f.picTop->isHidden());
    // No companion program is installed.
    EXPECT_EQ(VisibleTools(),
              QStringList({"Hide Selected Panel", "-", "Convert Audio or Video Format"}));
    EXPECT_TRUE(prompts.messages.empty());
}

// The setting must be stored before Load, which reads it once to choose the panel state, the menu
// caption and the tool tip together.
TEST_F(StartupTest, StoredTrueStartsWithThePanelHidden) {
    Store("Init", "HideSelected", "True");
    ASSERT_TRUE(Load());
    frmSplitter& f = *window;
    EXPECT_TRUE(f.bHideSelected);
    EXPECT_EQ(ActionCaption(f.mnuHideSelected), "Show Selected Panel");
    EXPECT_EQ(f.ToolButton("ShowHide")->toolTip(), "Show Selected Panel");
    EXPECT_TRUE(f.pnlPreview->isHidden());
    // At 1440 twips and 96 pixels to the inch, a pixel is 15 twips, and 135 / 15 = 9.
    EXPECT_EQ(f.pnlStart->x(), 9);  // 135 twips: the start panel takes the first slot
}

TEST_F(StartupTest, UnwritableStoreShowsTheRightsMessageAndNoWindow) {
    // A settings folder that cannot be made: its parent is a file.
    QFile blocker(temp.filePath("blocker"));
    // A folder cannot be made below a regular file, even by root, whereas a folder with its write
    // permission removed would not stop root.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Replaces the path chosen in SetUp, so it has to come before Load.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, blocker.fileName() + "/cfg");

    EXPECT_FALSE(Load());
    ASSERT_EQ(prompts.messages.size(), 1u);
    const QString text = prompts.messages[0].text;
    const QString user = LoginName();
    // With an empty name the checks below would still match and prove nothing about where the name
    // goes.
    ASSERT_FALSE(user.isEmpty());
    EXPECT_EQ(text, RightsMessage(user));
    const QStringList lines = text.split('\n');
    // An ASSERT, because the checks below index up to lines[9] and a shorter message would put
    // them out of range.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], QString(69, ' ') + "ERROR!");
    EXPECT_EQ(lines[2], "   " + user +
                            " does not have sufficient rights to access the system registry on "
                            "this computer.    ");
    EXPECT_EQ(lines[5], "of this computer and add the user name: " + user +
                            "to the administrator group, or ask your");
    EXPECT_EQ(lines[9], QString(53, ' ') + "Qv, Rerevero will now terminate.");
    EXPECT_EQ(prompts.messages[0].title, "QvSplitter");
    // Looks at every top-level widget, not just the main window, so a stray dialog or splash left
    // open would fail here too.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible()) << top->metaObject()->className();
}

// The programs are placed before Load because that is when the menu decides which entries to show.
// The Convert entry shows even without its program and reports the lack only when triggered.
TEST_F(StartupTest, ToolsShowByTheirProgramsAndReportThemWhenGone) {
    const QString batch = PlaceProgram("QvBatch");
    PlaceProgram("VirtualDub/VirtualDub");
    ASSERT_TRUE(Load());
    frmSplitter& f = *window;
    EXPECT_EQ(VisibleTools(), QStringList({"Hide Selected Panel", "-", "Batch Encoder",
                                           "Convert Audio or Video Format", "VirtualDub"}));

    // The entry starts its program, with no shell between.
    f.mnuBatchEncoder->trigger();
    // The program runs on its own after the trigger returns, so the test polls for its marker
    // file, for at most 200 * 25 ms = 5 seconds, and stops as soon as it appears.
    for (int i = 0; i < 200 && !QFile::exists(batch + ".ran"); ++i) QThread::msleep(25);
    EXPECT_TRUE(QFile::exists(batch + ".ran"));
    EXPECT_TRUE(prompts.messages.empty());

    // Removed after start-up: the entry stays and names the path it expected.
    ASSERT_TRUE(QFile::remove(batch));
    f.mnuBatchEncoder->trigger();
    EXPECT_TRUE(f.mnuBatchEncoder->isVisible());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Can't find " + program_folder + "/QvBatch.");

    f.mnuConvert->trigger();
    // The earlier message is still in the list, so the new one is the second, at index 1.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text, "Qv Video Converter is not installed.");
}

// Takes the same path as the batch encoder, from placed program to marker file to missing-file
// message, and also pins the warning icon.
TEST_F(StartupTest, HeaderWriterIsATool) {
    const QString hedrix = PlaceProgram("Hedrix");
    ASSERT_TRUE(Load());
    frmSplitter& f = *window;
    EXPECT_EQ(VisibleTools(),
              QStringList({"Hide Selected Panel", "-", "Convert Audio or Video Format",
                           "AVI Header Writer (Hedrix)"}));
    f.mnuHedrix->trigger();
    for (int i = 0; i < 200 && !QFile::exists(hedrix + ".ran"); ++i) QThread::msleep(25);
    EXPECT_TRUE(QFile::exists(hedrix + ".ran"));
    ASSERT_TRUE(QFile::remove(hedrix));
    f.mnuHedrix->trigger();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Can't find " + program_folder + "/Hedrix.");
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Warning);
}

TEST_F(StartupTest, WindowsMediaEncoderFoundThroughTheRegistry) {
    const QString folder = temp.filePath("wme");
    QDir().mkpath(folder);
    QFile encoder(folder + "/WMEnc");
    // An empty file that cannot be run is enough for the entry to show, so loading checks that the
    // encoder is there, not that it works.
    ASSERT_TRUE(encoder.open(QIODevice::WriteOnly));
    encoder.close();
    {
        // The inner block closes this store before Load reads the registry.
        std::unique_ptr<registry::Store> store;
        ASSERT_EQ(registry::Store::OpenDefault(store), S_OK);
        ASSERT_EQ(store->SetValue(registry::Hive::LocalMachine,
                                  "SOFTWARE\\Microsoft\\Windows Media\\Encoder", "InstallDir",
                                  registry::Value::String(folder.toStdString())),
                  S_OK);
    }
    ASSERT_TRUE(Load());
    frmSplitter& f = *window;
    EXPECT_TRUE(f.mnuWinMedia->isVisible());
    EXPECT_EQ(f.sWinMediaEncoderDir, folder);

    // Gone after start-up: the command does nothing but forget the folder.
    ASSERT_TRUE(encoder.remove());
    f.mnuWinMedia->trigger();
    EXPECT_TRUE(f.sWinMediaEncoderDir.isEmpty());
    EXPECT_TRUE(prompts.messages.empty());
}

// The registry store is new and holds no install folder, so the entry stays hidden and the folder
// text empty.
TEST_F(StartupTest, EncoderMissingFromTheRegistryHidesItsEntry) {
    ASSERT_TRUE(Load());
    EXPECT_FALSE(window->mnuWinMedia->isVisible());
    EXPECT_TRUE(window->sWinMediaEncoderDir.isEmpty());
}

}  // namespace

// The recent files (the missing ones dropped), the last folder and the window's place come
// back in the next run.
TEST_F(StartupTest, RecentFilesFolderAndPlaceSurviveARestart) {
    ASSERT_TRUE(Load());
    const QString avi = QString::fromStdString(TestMoviePath(TestMovie::Avi));
    const QString gone = temp.filePath("gone.avi");
    ASSERT_TRUE(QFile::copy(avi, gone));
    const QString video_only = QString::fromStdString(TestMoviePath(TestMovie::VideoOnly));
    // The list keeps the newest first and each movie once: opening avi again moves it ahead of
    // gone, which gives video_only, avi, gone.
    for (const QString& movie : {avi, gone, avi, video_only}) OpenPath(movie);
    ASSERT_EQ(window->sSourceFile, video_only);
    // Differs from the 640 by 480 start size, so finding it again after the restart cannot be the
    // default.
    const QRect place(40, 30, 700, 520);
    window->setGeometry(place);
    // Called directly to do the closing work, which stores the state for the next run; false means
    // the close was not refused.
    EXPECT_FALSE(CloseQuery(*window));
    window.reset();
    // Removed only after the first run has ended, so the file was still there when the list was
    // stored and the next run has to drop it.
    ASSERT_TRUE(QFile::remove(gone));

    // Builds a second window over the same temporary folder, so it finds the settings the first
    // run left there.
    SetUp();
    ASSERT_TRUE(Load());
    frmSplitter& f = *window;
    EXPECT_EQ(f.geometry(), place);
    QStringList recent;
    // The tool tip holds the full path, which is what the comparison below needs.
    for (QAction* entry : f.mnuRecent->actions()) recent << entry->toolTip();
    EXPECT_EQ(recent, QStringList({video_only, avi}));
    EXPECT_TRUE(f.mnuRecent->isEnabled());

    OpenPath("");  // the dialog starts in the last movie's folder
    ASSERT_FALSE(prompts.open_folders.empty());
    EXPECT_EQ(prompts.open_folders.back(), QFileInfo(video_only).absolutePath());
    // Index 1 is avi, the older of the two remaining entries, so this shows that a restored entry
    // still opens its own movie.
    f.mnuRecent->actions()[1]->trigger();
    EXPECT_EQ(f.sSourceFile, avi);
    EXPECT_TRUE(prompts.messages.empty());
}
