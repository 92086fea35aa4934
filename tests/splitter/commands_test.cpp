// The toolbar's and the menus' dispatch, their keys and shortcuts, and the Tools commands.
#include "shell/commands.h"

#include <QAction>
#include <QFile>
#include <QRegularExpression>

#include "shell/tools.h"
#include "startup_fixture.h"

namespace {

using CommandsTest = StartupTest;

TEST_F(CommandsTest, MenusCarryTheirCaptionsMnemonicsAndShortcuts) {
    frmSplitter& f = *window;
    struct Entry {
        QAction* action;
        const char* caption;
    } entries[] = {
        {f.mnuNew, "Open"},
        {f.mnuSave, "Save As..."},
        {f.mnuPlay, "Play"},
        {f.mnuExit, "Exit"},
        {f.mnuGenHelp, "General Help"},
        {f.mnuSupport, "Customer Support"},
        {f.mnuAbout, "About"},
        {f.mnuConvert, "Convert Audio or Video Format"},
    };
    for (const Entry& e : entries) {
        // The caption is compared without its ampersand, which the next line looks for in the raw
        // text.
        EXPECT_EQ(ActionCaption(e.action), e.caption);
        EXPECT_TRUE(e.action->text().contains('&')) << e.caption;  // a mnemonic
    }
    for (QMenu* menu : {f.mnuFile, f.mnuTools, f.mnuHelp})
        EXPECT_TRUE(menu->title().startsWith('&')) << menu->title().toStdString();
    EXPECT_EQ(f.mnuGenHelp->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(f.mnuNew->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(f.mnuSave->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_TRUE(f.mnuBlank2->isSeparator());
    EXPECT_TRUE(f.mnuSpacer->isSeparator());
}

// What the help's keyboard table lists is what the menus' shortcuts are.
TEST_F(CommandsTest, EveryShortcutIsInTheHelp) {
    QFile page(QStringLiteral(QV_HELP_PAGE));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString help = QString::fromUtf8(page.readAll());
    const qsizetype keys = help.indexOf("name=\"keys\"");
    // Without the marker, `keys` would be -1 and the cut below would not start at the table.
    ASSERT_GE(keys, 0);
    const QString table = help.mid(keys, help.indexOf("</table>", keys) - keys);
    int shortcuts = 0;
    for (QMenu* menu : {window->mnuFile, window->mnuEdit, window->mnuTools, window->mnuHelp}) {
        for (QAction* entry : menu->actions()) {
            for (const QKeySequence& key : entry->shortcuts()) {
                const QString text = key.toString(QKeySequence::PortableText);
                // The key must fill its place in a cell: at the start or after ", ", and followed
                // by a comma or the end of the cell. "Ctrl+S" is therefore not found in
                // "Ctrl+Shift+S". It is escaped because "+" has a meaning in the pattern.
                EXPECT_TRUE(table.contains(QRegularExpression(
                    "<td>([^<]*, )?" + QRegularExpression::escape(text) + "[,<]")))
                    << text.toStdString() << " (" << ActionCaption(entry).toStdString() << ")";
                ++shortcuts;
            }
        }
    }
    // Without a lower bound, menus that had lost their shortcuts would pass with nothing checked.
    EXPECT_GE(shortcuts, 10);
    for (const char* key : {"I", "O", "Space", "Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+Q"})
        EXPECT_TRUE(table.contains(QString::fromLatin1(key))) << key;
}

TEST_F(CommandsTest, ToolbarKeysWithTheirTooltipsInOrder) {
    // The order counts, as row i is compared with the i-th keyed action.
    const char* const expected[][2] = {
        {"FileOpen", "Browse for source movie file"},
        {"SaveAs", "Save trimmed file as..."},
        {"Play", "Play the most recently saved file."},
        {"ShowHide", "Hide Selected Panel"},
        {"PreviewFromDisk", "Preview From Disk"},
        {"PreviewTrimmed", "Step Through Trimmed Movie"},
        {"FirstFrame", "Go to First Frame"},
        {"LastFrame", "Go to Last Frame"},
        {"Help", "Help"},
        {"Stop", "Stop"},
        {"Half", "Split in Half"},
        {"Exit", "Exit"},
    };
    QList<QAction*> keyed;
    // Separators have no object name and are passed over.
    for (QAction* a : window->Toolbar1->actions())
        if (!a->objectName().isEmpty()) keyed << a;
    // Stops the test before the loop can index past the end of the list.
    ASSERT_EQ(keyed.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(keyed[i]->objectName(), expected[i][0]);
        EXPECT_EQ(keyed[i]->toolTip(), expected[i][1]);
        // An icon whose picture cannot be loaded gives a null pixmap.
        EXPECT_FALSE(keyed[i]->icon().pixmap(24, 24).isNull()) << expected[i][0];
    }
}

TEST_F(CommandsTest, ButtonsDispatchByKeyWithoutRegardToCase) {
    ASSERT_TRUE(Load());
    frmSplitter& f = *window;
    // The Open button and the Open entry each ask for one file, once.
    for (QAction* open : {f.ToolButton("FileOpen"), f.mnuNew}) {
        // Two answers are queued for one trigger. One must be left: none would mean that the
        // command ran twice, two that it never asked.
        prompts.open_answers.push_back(QString::fromStdString(TestMoviePath(TestMovie::Avi)));
        prompts.open_answers.push_back(QString::fromStdString(TestMoviePath(TestMovie::Avi)));
        open->trigger();
        EXPECT_EQ(prompts.open_answers.size(), 1u);
        prompts.open_answers.clear();
    }
    ASSERT_TRUE(f.bFileLoaded);
    Select(5, 20);

    // The key is spelled in other cases than the button's own name, here in capitals and for Stop
    // in small letters.
    ToolbarButtonClick(f, "LASTFRAME");
    EXPECT_EQ(f.lEndFrame, f.lFrameCount);
    f.ToolButton("FirstFrame")->trigger();
    EXPECT_EQ(f.lStartFrame, 0);

    ToolbarButtonClick(f, "NoSuchKey");  // nothing happens
    // An unknown key must not fall through to Stop, whose mark is `bCancel`.
    EXPECT_FALSE(f.bCancel);
    ToolbarButtonClick(f, "stop");
    EXPECT_TRUE(f.bCancel);

    // A disabled panel title leaves the frames alone.
    Select(5, 20);
    f.Label5->setEnabled(false);
    ToolbarButtonClick(f, "LastFrame");
    // The end stays at 20 instead of jumping to the last frame, and no message is shown either.
    EXPECT_EQ(f.lEndFrame, 20);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(CommandsTest, ToolbarStepThroughGivesTheCommandsBackWhenItEnds) {
    ASSERT_TRUE(Load());
    Open(TestMovie::Avi);
    Select(10, 12);
    frmSplitter& f = *window;
    // The step through runs to its end inside this call, so the flags and buttons can be checked
    // straight afterwards. Three frames, 10 to 12, keep it short.
    f.ToolButton("PreviewTrimmed")->trigger();
    EXPECT_FALSE(f.bPlayTrimmed);
    EXPECT_FALSE(f.bStepping);
    for (const char* key : {"FileOpen", "SaveAs", "Play", "PreviewTrimmed", "Half", "Exit"})
        EXPECT_TRUE(f.ToolButton(key)->isEnabled()) << key;
    EXPECT_TRUE(f.mnuSave->isEnabled());
    ExpectSelection(10, 12);
}

TEST_F(CommandsTest, CapturePlacementIsCentred) {
    // The place is centred by the picture size in the setting, then made 60 higher: for 320 x 240
    // on 1024 x 768, x is (1024 - 320) / 2 = 352, y is (768 - 240) / 2 = 264 and the height is 240
    // + 60 = 300. The extra 60 does not move y. An empty setting gives the same place as 640 x
    // 480.
    struct Case {
        int width, height;
        const char* setting;
        QRect place;
    } cases[] = {
        {1024, 768, "320X240", {352, 264, 320, 300}}, {1024, 768, "320x240", {352, 264, 320, 300}},
        {1024, 768, "640X480", {192, 144, 640, 540}}, {1024, 768, "", {192, 144, 640, 540}},
        {1023, 769, "320X240", {352, 264, 320, 300}},  // 351.5 and 264.5: halves to even
        {1025, 767, "320X240", {352, 264, 320, 300}},  // 352.5 and 263.5
    };
    for (const Case& c : cases)
        EXPECT_EQ(CapturePlacement(c.width, c.height, c.setting), c.place)
            << c.width << "x" << c.height << " " << c.setting;
}

TEST_F(CommandsTest, MissingCaptureToolExplainsWhereToGetIt) {
    ASSERT_TRUE(Load());
    window->mnuCapture->trigger();
    ASSERT_EQ(prompts.messages.size(), 1u);
    const QStringList lines = prompts.messages[0].text.split('\n');
    // Must hold before the lines are read by index.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "The capture add in is not installed.");
    EXPECT_EQ(lines[1], "You can download the Microsoft Windows Media Resource Kit from");
    // Only the full stop is checked on this line; the other three are compared in full.
    EXPECT_TRUE(lines[2].endsWith('.'));
    EXPECT_EQ(lines[3], "Then copy wmcap to " + program_folder + ".");
}

TEST_F(CommandsTest, CaptureWaitEndsWhenTheToolExitsWithoutAWindow) {
    const QString capture = PlaceProgram("wmcap");
    ASSERT_TRUE(Load());
    // Since the call waits for the program, its ".ran" file can be looked for at once, without
    // polling.
    window->mnuCapture->trigger();  // returns once the stand-in has ended
    EXPECT_TRUE(QFile::exists(capture + ".ran"));
    EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace
