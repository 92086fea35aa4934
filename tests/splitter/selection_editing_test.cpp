// Choosing start and end every way the window offers, through the real window and movie.
#include "source/selection_editing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "source/position_bar.h"
#include "source/position_rules.h"
#include "tickbar/qv_tick.h"
#include "window_fixture.h"

namespace {

// The Avi test movie has 75 frames, so frame numbers run from 0 to 75.
constexpr int kLastFrame = 75;

class SelectionEditingTest : public SplitterWindowTest {
protected:
    void SetUp() override {
        SplitterWindowTest::SetUp();
        Open(TestMovie::Avi);
        ASSERT_EQ(window->lFrameCount, kLastFrame);
    }

    void TypeStart(const QString& text) {
        window->txtStart->setText(text);
        SetStart(*window);
    }
    void TypeEnd(const QString& text) {
        window->txtEnd->setText(text);
        SetEnd(*window);
    }
    QString LastMessage() const {
        return prompts.messages.empty() ? "" : prompts.messages.back().text;
    }

    /// The selection and the pictures of the start and end panels agree with these frames.
    void ExpectRange(int start, int end) {
        ExpectSelection(start, end);
        EXPECT_EQ(ShownFrame(window->imgPreviewStart), std::min(start, kLastFrame - 1));
        EXPECT_EQ(ShownFrame(window->imgPreviewStop), std::min(end, kLastFrame - 1));
    }

    void Mouse(QWidget* target, QEvent::Type type, double bar_x_twips) {
        QPointF bar_point(bar_x_twips / 15.0, 5);
        QPointF global = window->PositionBar->mapToGlobal(bar_point);
        QPointF local = target->mapFromGlobal(global);
        QMouseEvent event(type, local, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

}  // namespace

TEST_F(SelectionEditingTest, TypedNumbersAreChecked) {
    const struct {
        bool start;
        const char* text;
        const char* message;
    } refused[] = {
        {false, "76", "Please enter a number between 0 and 75."},
        {false, "-1", "Please enter a number between 0 and 75."},
        {true, "abc", "Please enter a number."},
        {true, "", "Please enter a number."},
        {true, "76", "Please enter a number between 0 and 75."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        c.start ? TypeStart(c.text) : TypeEnd(c.text);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(prompts.messages.back().icon, PromptIcon::None);
        EXPECT_EQ((c.start ? window->txtStart : window->txtEnd)->text(), c.text);
        ExpectSelection(0, kLastFrame);
    }
}

TEST_F(SelectionEditingTest, StartAndEndAreComparedWhenTyped) {
    TypeEnd("30");
    TypeStart("20");
    ExpectRange(20, 30);
    TypeStart("31");
    EXPECT_EQ(LastMessage(),
              "The starting frame number must be lower than the ending frame number.");
    TypeEnd("19");
    EXPECT_EQ(LastMessage(),
              "The ending frame number must be higher than the starting frame number.");
    ExpectRange(20, 30);
    const size_t shown = prompts.messages.size();
    TypeStart("30");  // equal start and end pass both checks
    EXPECT_EQ(prompts.messages.size(), shown);
    ExpectRange(30, 30);
    TypeEnd("75");
    ExpectRange(30, 75);
    EXPECT_EQ(window->lblNet->text(), "Trimmed clip: 0 hours , 0 minutes , 1 second.");
}

TEST_F(SelectionEditingTest, TypedDecimalsRoundHalvesToEven) {
    TypeStart("10.5");
    ExpectRange(10, kLastFrame);
    TypeStart("11.5");
    ExpectRange(12, kLastFrame);
    EXPECT_EQ(window->ctrlSlider->value(), 12);
    EXPECT_EQ(ShownFrame(window->picPreview), 12);
}

TEST_F(SelectionEditingTest, SelectedFrameBecomesStartOrEnd) {
    frmSplitter& f = *window;
    f.ctrlSlider->setValue(40);
    f.Command2->click();
    ExpectRange(0, 40);
    f.ctrlSlider->setValue(25);
    f.Command1->click();
    ExpectRange(25, 40);
    EXPECT_EQ(f.txtStart->text(), "25");
    EXPECT_EQ(f.lblStartTimeValue->text(), "1");
    EXPECT_EQ(f.Label7->text(), "0 hours , 0 minutes , 1 second.");
}

TEST_F(SelectionEditingTest, ApplyButtonsCarryTheirMnemonics) {
    EXPECT_EQ(window->cmdSelStart->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    EXPECT_EQ(window->cmdSetStop->shortcut(), QKeySequence(Qt::ALT | Qt::Key_E));
    window->txtStart->setText("12");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->txtStart, &enter);
    ExpectRange(12, kLastFrame);
}

TEST_F(SelectionEditingTest, DoubleClickOnTitlesSelectsFirstAndLastFrame) {
    TypeEnd("30");
    TypeStart("20");
    for (QWidget* title :
         {static_cast<QWidget*>(window->Label4), static_cast<QWidget*>(window->Label5)}) {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(title, &click);
    }
    ExpectRange(0, kLastFrame);
}

TEST_F(SelectionEditingTest, StepButtonsStayInRangeButDoNotCompare) {
    frmSplitter& f = *window;
    f.cmdStartDown->click();
    ExpectRange(0, kLastFrame);
    f.cmdEndUp->click();
    ExpectRange(0, kLastFrame);
    f.cmdEndDown->click();
    f.cmdEndDown->click();
    ExpectRange(0, 73);
    EXPECT_EQ(f.txtEnd->text(), "73");
    EXPECT_EQ(ShownFrame(f.picPreview), 73);

    TypeStart("30");
    TypeEnd("30");
    f.cmdStartUp->click();
    ExpectRange(31, 30);
    EXPECT_EQ(f.lblNet->text(), "");
    f.cmdStartDown->click();
    f.cmdStartDown->click();
    ExpectRange(29, 30);
    EXPECT_FALSE(f.bAutoButton);
}

TEST_F(SelectionEditingTest, EnterHeldOnAStepButtonRepeatsUnlessAStepRuns) {
    frmSplitter& f = *window;
    f.cmdEndDown->setFocus();
    auto press_enter = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(f.cmdEndDown, &key);
    };
    press_enter();
    press_enter();
    ExpectRange(0, 73);
    f.bAutoButton = true;  // a step still running: the press is ignored
    press_enter();
    EXPECT_EQ(f.lEndFrame, 73);
}

TEST_F(SelectionEditingTest, TickClickMovesAMarkerWithoutComparing) {
    frmSplitter& f = *window;
    TypeEnd("30");
    const double x = f.PositionBarWidth * 0.8;
    const int frame = *FrameAtPosition(x, f.PositionBarWidth, kLastFrame);
    emit f.QvTick1->TickClick(1, 3, static_cast<float>(x));
    ExpectRange(frame, 30);
    EXPECT_GT(frame, 30);
    EXPECT_EQ(f.txtStart->text(), "0");  // the entry boxes are left alone
    emit f.QvTick1->TickClick(2, 3, static_cast<float>(f.PositionBarWidth * 0.2));
    EXPECT_EQ(f.lEndFrame,
              *FrameAtPosition(f.PositionBarWidth * 0.2, f.PositionBarWidth, kLastFrame));
}

TEST_F(SelectionEditingTest, MarkerReleasedInPlaceTakesTheFrameUnderItsEdge) {
    frmSplitter& f = *window;
    const double end_left = f.imgSplitter2->Left();
    EXPECT_DOUBLE_EQ(end_left, f.PositionBarWidth - 140);
    Mouse(f.imgSplitter2, QEvent::MouseButtonPress, end_left);
    EXPECT_TRUE(f.bDragEnd);
    Mouse(f.PositionBar, QEvent::MouseButtonRelease, end_left);
    const int expected = *FrameAtPosition(end_left, f.PositionBarWidth, kLastFrame);
    EXPECT_LT(expected, kLastFrame);
    ExpectRange(0, expected);
    EXPECT_FALSE(f.bDragEnd);
    EXPECT_TRUE(f.imgSplitter2->isVisible());
}

TEST_F(SelectionEditingTest, DragStopsOneTickSpacingFromTheOtherMarker) {
    frmSplitter& f = *window;
    TypeEnd("40");
    const double end_left = f.imgSplitter2->Left();
    const int tick_space = f.QvTick1->TickSpace;
    ASSERT_GT(tick_space, 0);
    Mouse(f.imgSplitter, QEvent::MouseButtonPress, 0);
    Mouse(f.PositionBar, QEvent::MouseMove, end_left + 500);
    EXPECT_DOUBLE_EQ(f.picSplitter->Left(), end_left - tick_space);
    Mouse(f.PositionBar, QEvent::MouseButtonRelease, end_left + 500);
    const int expected = *FrameAtPosition(end_left - tick_space, f.PositionBarWidth, kLastFrame);
    ExpectRange(expected, 40);
    EXPECT_LT(expected, 40);

    Mouse(f.imgSplitter2, QEvent::MouseButtonPress, end_left);
    Mouse(f.PositionBar, QEvent::MouseMove, 0);
    EXPECT_DOUBLE_EQ(f.picSplitter2->Left(), f.imgSplitter->Left() + tick_space);
    Mouse(f.PositionBar, QEvent::MouseButtonRelease, 0);
    EXPECT_GE(f.lEndFrame, f.lStartFrame);
}
