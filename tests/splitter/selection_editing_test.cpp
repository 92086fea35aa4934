// Choosing start and end every way the window offers, through the real window and movie.
#include "source/selection_editing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "source/position_bar.h"
#include "source/position_rules.h"
#include "source/time_text.h"
#include "tickbar/qv_tick.h"
#include "window_fixture.h"

namespace {

// The Avi test movie has 75 frames, so frame numbers run from 0 to 75.
constexpr int kLastFrame = 75;

// Opens one test movie in the real window before each test and offers the ways to change its
// selection: typed text through SetStart and SetEnd, and mouse events at places on the position
// bar. A derived fixture picks another movie by overriding Movie().
class SelectionEditingTest : public SplitterWindowTest {
protected:
    virtual TestMovie Movie() const { return TestMovie::Avi; }

    void SetUp() override {
        SplitterWindowTest::SetUp();
        Open(Movie());
        // The frame numbers written into the tests rest on this count, so a movie that loads
        // differently stops the set-up here.
        ASSERT_EQ(window->lFrameCount, TestMovieFacts(Movie()).frames);
    }

    void TypeStart(const QString& text) {
        // Filling the box selects nothing yet; SetStart reads it, checks it and either takes the
        // number or puts the old one back.
        window->txtStart->setText(text);
        SetStart(*window);
    }
    void TypeEnd(const QString& text) {
        window->txtEnd->setText(text);
        SetEnd(*window);
    }
    QString LastMessage() const {
        // With no message so far the text is empty, since back() on an empty list is undefined.
        return prompts.messages.empty() ? "" : prompts.messages.back().text;
    }

    /// The selection and the pictures of the start and end panels agree with these frames.
    void ExpectRange(int start, int end) {
        ExpectSelection(start, end);
        // The end may be 75, one past the last picture, and the panel then shows frame 74. The
        // bound is that of the 75-frame movie, so tests with other movies call ExpectSelection
        // instead.
        EXPECT_EQ(ShownFrame(window->imgPreviewStart), std::min(start, kLastFrame - 1));
        EXPECT_EQ(ShownFrame(window->imgPreviewStop), std::min(end, kLastFrame - 1));
    }

    // The place is given in twips along the position bar, 15 to a pixel, whichever widget gets the
    // event. Going through global coordinates lets a press on a marker and a move or release on
    // the bar name the same place: 1500 twips are 100 pixels from the bar's left edge for both.
    void Mouse(QWidget* target, QEvent::Type type, double bar_x_twips) {
        QPointF bar_point(bar_x_twips / 15.0, 5);
        QPointF global = window->PositionBar->mapToGlobal(bar_point);
        QPointF local = target->mapFromGlobal(global);
        // Qt lists the buttons still held after the event, so a release of the left button carries
        // none.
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
        // Each entry is refused on its own, and the selection stays at 0 to 75 throughout, so the
        // cases don't depend on their order.
        c.start ? TypeStart(c.text) : TypeEnd(c.text);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(prompts.messages.back().icon, PromptIcon::Warning);
        // The refused entry gives way to the current value.
        EXPECT_EQ((c.start ? window->txtStart : window->txtEnd)->text(),
                  c.start ? "0" : QString::number(kLastFrame));
        ExpectSelection(0, kLastFrame);
    }
}

TEST_F(SelectionEditingTest, StartAndEndAreComparedWhenTyped) {
    TypeEnd("30");
    TypeStart("20");
    ExpectRange(20, 30);
    // 31 lies within the movie but past the end at 30, so it passes the check of the bounds and
    // fails the comparison. The box then goes back to 20.
    TypeStart("31");
    EXPECT_EQ(LastMessage(),
              "The starting frame number must be lower than the ending frame number.");
    EXPECT_EQ(window->txtStart->text(), "20");
    TypeEnd("19");
    EXPECT_EQ(LastMessage(),
              "The ending frame number must be higher than the starting frame number.");
    EXPECT_EQ(window->txtEnd->text(), "30");
    ExpectRange(20, 30);
    const size_t shown = prompts.messages.size();
    TypeStart("30");  // equal start and end pass both checks
    EXPECT_EQ(prompts.messages.size(), shown);
    ExpectRange(30, 30);
    TypeEnd("75");
    ExpectRange(30, 75);
    // Frames 30 to 75 at 25 frames a second last 1.8 seconds, cut to 1 second in words, while the
    // frame count stays exact: 75 - 30 = 45.
    EXPECT_EQ(window->lblNet->text(),
              "Trimmed clip: 0 hours , 0 minutes , 1 second.  Frames 30 to 74 (45 frames).");
}

TEST_F(SelectionEditingTest, TypedDecimalsRoundHalvesToEven) {
    TypeStart("10.5");
    ExpectRange(10, kLastFrame);
    TypeStart("11.5");
    ExpectRange(12, kLastFrame);
    // Taking a typed start also moves the slider and the Selected picture to the rounded frame.
    EXPECT_EQ(window->ctrlSlider->value(), 12);
    EXPECT_EQ(ShownFrame(window->picPreview), 12);
}

TEST_F(SelectionEditingTest, SelectedFrameBecomesStartOrEnd) {
    frmSplitter& f = *window;
    f.ctrlSlider->setValue(40);
    // Command2 takes the slider's frame as the end and Command1 takes it as the start. The end is
    // set first here, so 25 is then compared with 40.
    f.Command2->click();
    ExpectRange(0, 40);
    f.ctrlSlider->setValue(25);
    f.Command1->click();
    ExpectRange(25, 40);
    EXPECT_EQ(f.txtStart->text(), "25");
    // Frame 25 at 25 frames a second is 1 second, and the words in Label7 follow the same time.
    EXPECT_EQ(f.lblStartTimeValue->text(), "1");
    EXPECT_EQ(f.Label7->text(), "0 hours , 0 minutes , 1 second.");
}

TEST_F(SelectionEditingTest, ApplyButtonsCarryTheirMnemonics) {
    EXPECT_EQ(window->cmdSelStart->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    EXPECT_EQ(window->cmdSetStop->shortcut(), QKeySequence(Qt::ALT | Qt::Key_E));
    // Text put into the box has no effect until the Enter key sent below applies it, as the button
    // would.
    window->txtStart->setText("12");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->txtStart, &enter);
    ExpectRange(12, kLastFrame);
}

TEST_F(SelectionEditingTest, DoubleClickOnTitlesSelectsFirstAndLastFrame) {
    // Both ends start away from the movie's limits, so each of the two double clicks has to do its
    // part for the full range to come back.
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
    // Stepping below frame 0 or above frame 75 leaves the value where it is.
    f.cmdStartDown->click();
    ExpectRange(0, kLastFrame);
    f.cmdEndUp->click();
    ExpectRange(0, kLastFrame);
    f.cmdEndDown->click();
    f.cmdEndDown->click();
    ExpectRange(0, 73);
    EXPECT_EQ(f.txtEnd->text(), "73");
    // The Selected picture follows the stepped end, and 73 is a real picture, so no bound is
    // needed as it is for 75.
    EXPECT_EQ(ShownFrame(f.picPreview), 73);

    TypeStart("30");
    TypeEnd("30");
    // From an equal pair at 30 the start steps to 31, past the end. Typing 31 would be refused,
    // but a step isn't compared; the clip line goes empty instead, because no frames are left
    // between the ends.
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
        // The last argument marks the key press as an auto-repeat, as if Enter were held down.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(f.cmdEndDown, &key);
    };
    press_enter();
    press_enter();
    ExpectRange(0, 73);
    // A repeat that arrives while a step runs (the step pumps messages) is ignored.
    QApplication::postEvent(f.cmdEndDown, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return,
                                                        Qt::NoModifier, QString(), true));
    // The posted press waits in the queue while this one is delivered directly. The step it starts
    // pumps messages and so meets the posted press midway. Only one of the two may count, hence 73
    // to 72 and not 71.
    press_enter();
    // A press still left in the queue would take effect here, before the range is checked.
    QApplication::processEvents();
    ExpectRange(0, 72);
    EXPECT_FALSE(f.bAutoButton);
    // Ignoring a repeat must not block later ones: a new press after the step has ended works
    // again.
    press_enter();
    ExpectRange(0, 71);
}

TEST_F(SelectionEditingTest, TickClickMovesAMarkerWithoutComparing) {
    frmSplitter& f = *window;
    TypeEnd("30");
    // Four fifths along the bar lies well past the end at 30, so the click puts the start behind
    // the end.
    const double x = f.PositionBarWidth * 0.8;
    const int frame = *FrameAtPosition(x, f.PositionBarWidth, kLastFrame);
    // The first argument chooses the marker, 1 for the start and 2 for the end, and the last one
    // is the place on the bar in twips. The signal takes a float, hence the cast.
    emit f.QvTick1->TickClick(1, 3, static_cast<float>(x));
    ExpectRange(frame, 30);
    EXPECT_GT(frame, 30);
    // The boxes show the new start, so "Set Start Frame to:" (Alt+S) keeps it.
    EXPECT_EQ(f.txtStart->text(), QString::number(frame));
    EXPECT_EQ(f.txtEnd->text(), "30");
    // Applying the box again must not move the start or have it refused, even though it lies past
    // the end.
    f.cmdSelStart->click();
    ExpectRange(frame, 30);
    emit f.QvTick1->TickClick(2, 3, static_cast<float>(f.PositionBarWidth * 0.2));
    const int end = *FrameAtPosition(f.PositionBarWidth * 0.2, f.PositionBarWidth, kLastFrame);
    EXPECT_EQ(f.lEndFrame, end);
    EXPECT_EQ(f.txtEnd->text(), QString::number(end));
}

TEST_F(SelectionEditingTest, MarkerReleasedInPlaceTakesTheFrameUnderItsEdge) {
    frmSplitter& f = *window;
    const double end_left = f.imgSplitter2->Left();
    // With the end at the last frame, the marker's left edge stands 140 twips short of the bar's
    // right end, leaving room for the marker itself.
    EXPECT_DOUBLE_EQ(end_left, f.PositionBarWidth - 140);
    // A press and a release at the same place still count as a drag. The place is read against the
    // whole width of the bar, so the end drops below 75 although the mouse hasn't moved.
    Mouse(f.imgSplitter2, QEvent::MouseButtonPress, end_left);
    EXPECT_TRUE(f.bDragEnd);
    Mouse(f.PositionBar, QEvent::MouseButtonRelease, end_left);
    const int expected = *FrameAtPosition(end_left, f.PositionBarWidth, kLastFrame);
    EXPECT_LT(expected, kLastFrame);
    ExpectRange(0, expected);
    EXPECT_EQ(f.txtEnd->text(), QString::number(expected));
    EXPECT_FALSE(f.bDragEnd);
    EXPECT_TRUE(f.imgSplitter2->isVisible());
}

TEST_F(SelectionEditingTest, DragStopsOneTickSpacingFromTheOtherMarker) {
    frmSplitter& f = *window;
    TypeEnd("40");
    const double end_left = f.imgSplitter2->Left();
    const int tick_space = f.QvTick1->TickSpace;
    // Without spacing between the ticks, stopping one tick short would look the same as stopping
    // on the other marker, and the test would prove nothing.
    ASSERT_GT(tick_space, 0);
    Mouse(f.imgSplitter, QEvent::MouseButtonPress, 0);
    Mouse(f.PositionBar, QEvent::MouseMove, end_left + 500);
    // The mouse is 500 twips past the end marker, but picSplitter, which follows the drag, is held
    // one tick spacing before it.
    EXPECT_DOUBLE_EQ(f.picSplitter->Left(), end_left - tick_space);
    Mouse(f.PositionBar, QEvent::MouseButtonRelease, end_left + 500);
    // The new start is read from the place where the marker was held, not from the place where the
    // mouse was released.
    const int expected = *FrameAtPosition(end_left - tick_space, f.PositionBarWidth, kLastFrame);
    ExpectRange(expected, 40);
    EXPECT_LT(expected, 40);

    Mouse(f.imgSplitter2, QEvent::MouseButtonPress, end_left);
    Mouse(f.PositionBar, QEvent::MouseMove, 0);
    // The same rule the other way round: the end marker stays one tick spacing to the right of the
    // start marker.
    EXPECT_DOUBLE_EQ(f.picSplitter2->Left(), f.imgSplitter->Left() + tick_space);
    Mouse(f.PositionBar, QEvent::MouseButtonRelease, 0);
    EXPECT_GE(f.lEndFrame, f.lStartFrame);
}

TEST_F(SelectionEditingTest, EndMarkerReleasedOnTheStartStaysThere) {
    frmSplitter& f = *window;
    TypeStart("75");
    ExpectRange(kLastFrame, kLastFrame);
    // Read against the whole bar, this place gives a frame below 75, which is before the start.
    // The end is therefore held at the start, and no message appears, since nothing was typed.
    const double end_left = f.imgSplitter2->Left();
    Mouse(f.imgSplitter2, QEvent::MouseButtonPress, end_left);
    Mouse(f.PositionBar, QEvent::MouseButtonRelease, end_left);
    ExpectRange(kLastFrame, kLastFrame);
    EXPECT_EQ(f.txtEnd->text(), "75");
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SelectionEditingTest, TrimmedClipLineCountsInHundredths) {
    // .16 s to 1.16 s at 25 fps: one second, although 1.16 - .16 is a hair below 1 in binary.
    TypeStart("4");
    TypeEnd("29");
    EXPECT_EQ(window->lblStartTimeValue->text().toStdString(), ".16");
    EXPECT_EQ(window->lblStopTimeValue->text().toStdString(), "1.16");
    EXPECT_EQ(window->lblNet->text().toStdString(),
              "Trimmed clip: 0 hours , 0 minutes , 1 second.  Frames 4 to 28 (25 frames).");
}

// A 40000-frame movie: markers are drawn on the bar less 140 twips but read against the whole
// bar, which here is hundreds of frames apart.
class LongMovieSelectionTest : public SelectionEditingTest {
protected:
    // SetUp runs after the object is built, so its call of Movie() reaches this override and opens
    // the long movie.
    TestMovie Movie() const override { return TestMovie::Long; }
};

TEST_F(LongMovieSelectionTest, DraggedMarkersNeverPassTheOtherEnd) {
    frmSplitter& f = *window;
    const int last = f.lFrameCount;
    TypeStart("39900");
    // ExpectSelection is used here because the picture bound in ExpectRange fits only the 75-frame
    // movie.
    ExpectSelection(39900, last);

    // The end marker dragged as far left as it goes.
    Mouse(f.imgSplitter2, QEvent::MouseButtonPress, f.imgSplitter2->Left());
    Mouse(f.PositionBar, QEvent::MouseMove, 0);
    EXPECT_DOUBLE_EQ(f.picSplitter2->Left(), f.imgSplitter->Left() + f.QvTick1->TickSpace);
    Mouse(f.PositionBar, QEvent::MouseButtonRelease, 0);
    // The marker is held one tick spacing to the right of the start marker, yet that place, read
    // against the whole bar, falls before frame 39900. The end takes the start's frame instead of
    // passing it.
    ExpectSelection(39900, 39900);

    // Start equal to end at the last frame; each marker pressed and released in place.
    TypeEnd(QString::number(last));
    // The end has to be back at the last frame first: with an end of 39900, typing 40000 as the
    // start would be refused.
    TypeStart(QString::number(last));
    ExpectSelection(last, last);
    Mouse(f.imgSplitter2, QEvent::MouseButtonPress, f.imgSplitter2->Left());
    Mouse(f.PositionBar, QEvent::MouseButtonRelease, f.imgSplitter2->Left());
    ExpectSelection(last, last);
    // The place is kept in a variable because it is needed again after the release, when the
    // marker has already moved.
    const double start_left = f.imgSplitter->Left();
    Mouse(f.imgSplitter, QEvent::MouseButtonPress, start_left);
    Mouse(f.PositionBar, QEvent::MouseButtonRelease, start_left);
    const int pulled = *FrameAtPosition(start_left, f.PositionBarWidth, last);
    EXPECT_LT(pulled, last - 500);  // pulled towards 0, away from the end: nothing to check
    ExpectSelection(pulled, last);

    // The start marker dragged as far right as it goes, towards an end near the start.
    TypeEnd(QString::number(pulled + 10));
    Mouse(f.imgSplitter, QEvent::MouseButtonPress, f.imgSplitter->Left());
    Mouse(f.PositionBar, QEvent::MouseMove, f.PositionBarWidth);
    Mouse(f.PositionBar, QEvent::MouseButtonRelease, f.PositionBarWidth);
    EXPECT_LE(f.lStartFrame, f.lEndFrame);
    // Where the start lands depends on the width of the bar, so it is compared with itself. What
    // counts is that the end stays put and the start doesn't pass it.
    ExpectSelection(f.lStartFrame, pulled + 10);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SplitterWindowTest, ArrowKeysStepShortMovies) {
    Open(TestMovie::VideoOnly);  // 50 frames: a hundredth of it rounds to 0
    frmSplitter& f = *window;
    ASSERT_EQ(f.lFrameCount, 50);
    auto press = [&f](Qt::Key key) {
        // The key goes straight to the slider, so the test doesn't depend on which control has the
        // focus.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(f.ctrlSlider, &event);
    };
    press(Qt::Key_Right);
    EXPECT_EQ(f.ctrlSlider->value(), 1);
    EXPECT_EQ(f.lblCurrentFrameValue->text().toStdString(), "1");
    // Page Up adds the large change, a tenth of 50 frames: 1 + 5 = 6.
    press(Qt::Key_PageUp);
    EXPECT_EQ(f.ctrlSlider->value(), 6);
}

TEST_F(SplitterWindowTest, TickBarKeepsItsFirstTickUntilResized) {
    Open(TestMovie::Avi);
    frmSplitter& f = *window;
    QvTick* bar = f.QvTick1;
    ASSERT_GT(bar->HighestTickIndex(), 1);
    EXPECT_EQ(bar->TickRectTwips(0).left(), 90);  // where the layout put it

    // A click on the first tick moves the start marker to the frame under its place.
    const QRect tick = bar->TickRectTwips(0);
    // A point just inside the tick's right edge, turned from twips into pixels by whole division.
    // Clicking away from the left edge shows that the tick's own place counts, not that of the
    // mouse.
    const QPointF at((tick.right() - 5) / 15, tick.center().y() / 15);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, bar->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(bar, &click);
    }
    // The start follows from the tick's left edge at 90 twips, not from the point clicked.
    const int expected = *FrameAtPosition(90, f.PositionBarWidth, f.lFrameCount);
    EXPECT_GT(expected, 0);
    EXPECT_EQ(f.lStartFrame, expected);

    bar->resize(bar->width() - 20, bar->height());  // a real resize spreads the ticks again
    // Once spread again, the first tick begins at the bar's left edge instead of at the 90 twips
    // the layout gave it.
    EXPECT_EQ(bar->TickRectTwips(0).left(), 0);
}

namespace {

// The widest text a font draws for `length` digits.
QString WidestDigits(const QFontMetrics& metrics, int length) {
    // Digits may differ in width in a proportional font, so the widest one is measured rather than
    // assumed.
    QChar widest = u'0';
    for (QChar d = u'0'; d <= u'9'; d = QChar(d.unicode() + 1))
        if (metrics.horizontalAdvance(d) > metrics.horizontalAdvance(widest)) widest = d;
    return QString(length, widest);
}

// `label` shows `text` whole: the text fits its box, the box lies inside its panel and under
// no other control of the panel.
void ExpectShownWhole(const QLabel* label, const QString& text, const char* name) {
    SCOPED_TRACE(std::string(name) + " showing " + text.toStdString());
    const QFontMetrics metrics = label->fontMetrics();
    // The text is measured with the label's font and never put into the label, so the check leaves
    // the window as it was.
    EXPECT_LE(metrics.horizontalAdvance(text), label->contentsRect().width());
    EXPECT_LE(metrics.height(), label->contentsRect().height());
    const QWidget* panel = label->parentWidget();
    // A label's geometry is given in its parent's coordinates, the same as the panel's
    // contentsRect, so the two compare directly.
    EXPECT_TRUE(panel->contentsRect().contains(label->geometry()));
    for (const QObject* child : panel->children()) {
        const auto* other = qobject_cast<const QWidget*>(child);
        // Children that aren't widgets, such as layouts, take no room of their own, and the label
        // would always overlap itself.
        if (!other || other == label) continue;
        const auto* button = qobject_cast<const QAbstractButton*>(other);
        EXPECT_FALSE(label->geometry().intersects(other->geometry()))
            << "under " << other->metaObject()->className() << " "
            << (button ? button->text() : QString()).toStdString();
    }
}

}  // namespace

TEST_F(SplitterWindowTest, PanelLabelsShowTheWidestFramesAndTimes) {
    frmSplitter& f = *window;
    // The window can't shrink below its minimum size, so asking for one pixel gives the tightest
    // layout, in which a text is most likely to be cut off.
    f.resize(1, 1);  // the narrowest the window allows
    // The layout has to settle before the boxes are measured, or the old sizes would be checked.
    QApplication::processEvents();
    ASSERT_EQ(f.pnlPreview->width(), f.pnlStart->width());
    const struct {
        const QLabel* label;
        const char* name;
        bool frame;
    } values[] = {
        {f.lblCurrentFrameValue, "selected frame", true},
        {f.lblCurrentTimeValue, "selected time", false},
        {f.lblStartFrameValue, "start frame", true},
        {f.lblStartTimeValue, "start time", false},
        {f.lblStopFrameValue, "end frame", true},
        {f.lblStopTimeValue, "end time", false},
        {f.lblFrameCount, "frame count", true},
    };
    for (const auto& v : values) {
        const QFontMetrics metrics = v.label->fontMetrics();
        // 2147483647 has ten digits; 24 hours are 86400 seconds, shown with two decimals.
        const QString widest = v.frame ? WidestDigits(metrics, 10)
                                       : WidestDigits(metrics, 5) + "." + WidestDigits(metrics, 2);
        ExpectShownWhole(v.label, widest, v.name);
    }
    for (const QLabel* words : {f.Label7, f.Label9}) {
        QString widest;
        // Every second up to and including 24 hours is tried, because the widest wording depends
        // on the digits and on singular or plural, and so can't be told from the largest time
        // alone.
        for (int64_t s = 0; s <= 24 * 3600; ++s) {
            const QString text = TimeWords(s);
            if (words->fontMetrics().horizontalAdvance(text) >
                words->fontMetrics().horizontalAdvance(widest))
                widest = text;
        }
        ExpectShownWhole(words, widest, "time in words");
    }
}
