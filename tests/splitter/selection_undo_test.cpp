// The entry boxes after every kind of change, undo and redo over a run of changes, and the
// keys cutters use, through the real window and movie.
#include "source/selection_undo.h"

#include <QTest>
#include <QTimer>

#include "render/frm_half.h"
#include "render/split_in_half.h"
#include "source/selection_editing.h"
#include "tickbar/qv_tick.h"
#include "window_fixture.h"

namespace {

class SelectionUndoTest : public SplitterWindowTest {
protected:
    void SetUp() override {
        SplitterWindowTest::SetUp();
        Open(TestMovie::Avi);  // frames 0 to 75
    }

    void ExpectBoxes(int start, int end) {
        ExpectSelection(start, end);
        EXPECT_EQ(window->txtStart->text(), QString::number(start));
        EXPECT_EQ(window->txtEnd->text(), QString::number(end));
    }

    // A key pressed on the window, as the user presses it: shortcuts take it.
    void Press(QKeyCombination key) {
        QTest::keyClick(window.get(), key.key(), key.keyboardModifiers());
    }
};

}  // namespace

TEST_F(SelectionUndoTest, UndoAndRedoWalkTheChanges) {
    frmSplitter& f = *window;
    EXPECT_FALSE(f.mnuUndo->isEnabled());  // a fresh movie has nothing to undo
    Select(10, 60);                        // end first, then start: two changes
    StepStart(f, +1);
    emit f.QvTick1->TickClick(2, 3, static_cast<float>(f.PositionBarWidth * 0.5));
    const int tick_end = f.lEndFrame;
    ASSERT_GT(tick_end, 11);
    ExpectBoxes(11, tick_end);

    const struct {
        bool undo;
        int start;
        int end;
    } steps[] = {
        {true, 11, 60}, {true, 10, 60},  {true, 0, 60},   {true, 0, 75},
        {false, 0, 60}, {false, 10, 60}, {false, 11, 60}, {false, 11, tick_end},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message()
                     << (s.undo ? "undo to " : "redo to ") << s.start << ".." << s.end);
        s.undo ? UndoSelection(f) : RedoSelection(f);
        ExpectBoxes(s.start, s.end);
    }
    EXPECT_FALSE(f.mnuRedo->isEnabled());
    EXPECT_TRUE(f.mnuUndo->isEnabled());
    EXPECT_TRUE(prompts.messages.empty());

    // A new change after an undo forgets what was undone.
    UndoSelection(f);
    StepEnd(f, -1);
    ExpectBoxes(11, 59);
    EXPECT_FALSE(f.mnuRedo->isEnabled());
    RedoSelection(f);
    ExpectBoxes(11, 59);
}

// The half split is one change, even when the start lies past the middle; undoing it moves both
// ends past each other's old places, in an order that no entry refuses.
TEST_F(SelectionUndoTest, HalfSplitIsOneChangeAndUndoesWithoutRefusal) {
    frmSplitter& f = *window;
    Select(50, 70);
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<frmHalf*>(QApplication::activeModalWidget()))
            dialog->Command1->click();  // the first half, as preselected
    });
    SplitInHalf(f);
    ExpectBoxes(0, MiddleFrame(75));
    UndoSelection(f);
    ExpectBoxes(50, 70);
    RedoSelection(f);
    ExpectBoxes(0, MiddleFrame(75));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SelectionUndoTest, OpeningAMovieStartsAFreshHistory) {
    frmSplitter& f = *window;
    Select(10, 60);
    Open(TestMovie::VideoOnly);
    EXPECT_FALSE(f.mnuUndo->isEnabled());
    UndoSelection(f);
    ExpectBoxes(0, 50);
}

TEST_F(SelectionUndoTest, KeysMarkStartAndEndUndoAndQuit) {
    frmSplitter& f = *window;
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.ctrlSlider->SetValue(20);
    Press(Qt::Key_I);
    ExpectBoxes(20, 75);
    f.ctrlSlider->SetValue(40);
    Press(Qt::Key_O);
    ExpectBoxes(20, 40);
    Press(Qt::CTRL | Qt::Key_Z);
    ExpectBoxes(20, 75);
    Press(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    ExpectBoxes(20, 40);
    // Typing into an entry box is typing, not a command.
    f.txtStart->setFocus();
    f.txtStart->clear();
    QTest::keyClicks(f.txtStart, "1o");
    EXPECT_EQ(f.txtStart->text(), "1o");
    ExpectSelection(20, 40);

    EXPECT_EQ(f.mnuExit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(f.mnuPlaySelection->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_TRUE(f.mnuPlaySelection->isEnabled());
}

// While a busy phase has the commands off, the keys do nothing.
TEST_F(SelectionUndoTest, KeysWaitWhileCommandsAreOff) {
    frmSplitter& f = *window;
    Select(10, 60);
    f.txtStart->setEnabled(false);  // as DisableCommands leaves it
    f.ctrlSlider->SetValue(30);
    MarkStartAtSelected(f);
    UndoSelection(f);
    ExpectSelection(10, 60);
}
