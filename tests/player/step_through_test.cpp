// The step-through on a real window and movie: the frames shown, the ending, the toolbar's
// stop rule, the panel setting restored, the slow-system message and the close refusal.
#include "render/step_through.h"

#include <QSettings>
#include <QTimer>
#include <utility>
#include <vector>

#include "source/selection_editing.h"
#include "window_fixture.h"

namespace {

// Steps through a range of frames in a real main window and checks which frames appear, how a run
// is stopped and what state it leaves. A run is started by ToggleStepThrough or the
// "PreviewTrimmed" button and blocks the caller, but lets events run meanwhile. Timers are
// therefore started before the run: Record samples the shown frames from one, and OnFirstFrame
// uses one to act in the middle of the run. ExpectIdle then checks that the window is back to
// rest.
class StepThroughTest : public SplitterWindowTest {
protected:
    void SetUp() override {
        SplitterWindowTest::SetUp();
        // Settings of this test's own, apart from other tests running at the same time.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, temp.path());
        // The end of a run applies this stored setting to the selected panel, so it needs a known
        // value before a test starts.
        SetStoredHideSelected(QStringLiteral("False"));
    }
    // QSettings cannot be copied; returning the temporary directly works because C++17 builds it
    // in place at the caller.
    static QSettings Settings() {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("QvSplitter"));
    }
    static void SetStoredHideSelected(const QString& value) {
        // The temporary object is destroyed at the end of this statement, which writes the change
        // out before a run reads it.
        Settings().setValue(QStringLiteral("Init/HideSelected"), value);
    }

    /// Runs `action` and records, while events run, each frame number the counter shows with
    /// the frame the selected panel shows then.
    std::vector<std::pair<int, int>> Record(const std::function<void()>& action) {
        std::vector<std::pair<int, int>> seen;
        QTimer sampler;
        // An interval of 0 samples whenever the event loop has nothing else waiting.
        sampler.setInterval(0);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const QString counter = window->lblCounter->text();
            // An empty counter means that no frame is being stepped.
            if (counter.isEmpty()) return;
            std::pair<int, int> now{counter.toInt(), ShownFrame(window->picPreview)};
            // Repeated samples of one frame collapse into one entry. A counter at 11 over a panel
            // still at 10 would add the pair 11, 10 and fail the comparison.
            if (seen.empty() || seen.back() != now) seen.push_back(now);
        });
        sampler.start();
        action();
        return seen;
    }
    /// Calls `action` once, from the event loop, when the counter first shows a frame.
    void OnFirstFrame(QTimer& timer, std::function<void()> action) {
        timer.setInterval(0);
        // The lambda holds a reference to the timer, so the caller's timer must live through the
        // run. The action is moved in because the parameter is gone before the timer fires.
        QObject::connect(&timer, &QTimer::timeout, [this, &timer, action = std::move(action)] {
            if (window->lblCounter->text().isEmpty()) return;
            // Stopped first, because the action may run events itself, for example in a dialog,
            // and would be entered again.
            timer.stop();
            action();
        });
        timer.start();
    }
    void ExpectIdle() {
        frmSplitter& f = *window;
        EXPECT_FALSE(f.bStepping);
        EXPECT_FALSE(f.bPlayTrimmed);
        EXPECT_EQ(f.cmdPlay->text(), "Start");
        EXPECT_EQ(f.lblFrameNo->text(), "");
        EXPECT_EQ(f.lblCounter->text(), "");
        EXPECT_EQ(f.ToolButton("PreviewTrimmed")->toolTip(), "Step Through Trimmed Movie");
        EXPECT_TRUE(f.ToolButton("FileOpen")->isEnabled());
        EXPECT_TRUE(f.txtStart->isEnabled());
        // The panel must show the slider's frame again, not the last one stepped.
        EXPECT_EQ(ShownFrame(f.picPreview), f.ctrlSlider->value());
    }
};

TEST_F(StepThroughTest, ShowsEachFrameOfTheRangeThenTheSelectedFrame) {
    Open(TestMovie::Avi);
    struct Case {
        int start, end;
        std::vector<std::pair<int, int>> shown;
    };
    // Both ends are included: 10 to 12 shows three frames and 7 to 7 shows one, while 12 to 10
    // shows none.
    const Case cases[] = {
        {10, 12, {{10, 10}, {11, 11}, {12, 12}}},
        {7, 7, {{7, 7}}},
        {12, 10, {}},
        {0, 1, {{0, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        Select(0, 70);
        window->txtStart->setText(QString::number(c.start));
        window->txtEnd->setText(QString::number(c.end));
        // Frame 40 lies outside the ranges above, so a panel left on the last stepped frame would
        // be noticed.
        window->ctrlSlider->SetValue(40);
        ShowSelectedFrameLabels(*window);
        auto seen = Record([&] { ToggleStepThrough(*window); });
        EXPECT_EQ(seen, c.shown);
        // The ending lays the window out again, which re-applies start and end as any layout
        // pass does; the selected panel then shows the slider's frame.
        ExpectIdle();
    }
    // No message is expected; the text of an unexpected one becomes the failure report.
    for (const ShownMessage& m : prompts.messages) ADD_FAILURE() << m.text.toStdString();
}

TEST_F(StepThroughTest, StartAboveEndStepsNoFrame) {
    Open(TestMovie::Avi);
    Select(10, 12);
    window->txtStart->setText(QStringLiteral("20"));  // typed, not applied
    // The run reads the typed text, not the applied selection: 20 to 12 is empty, although 10 to
    // 12 is applied.
    auto seen = Record([&] { ToggleStepThrough(*window); });
    EXPECT_TRUE(seen.empty());
    ExpectIdle();
}

TEST_F(StepThroughTest, ToolbarButtonStepsAndHalfStopsItFirst) {
    Open(TestMovie::Avi);
    Select(5, 60);
    bool stopped_before_dialog = false;
    QTimer click_half;
    QTimer answer_dialog;  // the stop lets events run, so wait for the dialog to show
    answer_dialog.setInterval(10);
    QObject::connect(&answer_dialog, &QTimer::timeout, [&] {
        auto* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        answer_dialog.stop();
        // Taken while the dialog is up, to prove that the run had ended before the dialog opened
        // and not after it closed.
        stopped_before_dialog = !window->bStepping && window->cmdPlay->text() == "Start";
        dialog->findChildren<QPushButton*>().at(1)->click();  // Cancel
    });
    OnFirstFrame(click_half, [&] {
        // Must start before the trigger, which blocks until the dialog is answered.
        answer_dialog.start();
        window->ToolButton("Half")->trigger();
    });
    window->ToolButton("PreviewTrimmed")->trigger();
    EXPECT_TRUE(stopped_before_dialog);
    ExpectIdle();
    ExpectSelection(5, 60);
}

TEST_F(StepThroughTest, SecondClickOnTheToolbarButtonStops) {
    Open(TestMovie::Avi);
    Select(5, 60);
    QTimer click_again;
    OnFirstFrame(click_again, [&] {
        EXPECT_EQ(window->ToolButton("PreviewTrimmed")->toolTip(), "Stop Step Through");
        EXPECT_FALSE(window->ToolButton("FileOpen")->isEnabled());
        EXPECT_TRUE(window->ToolButton("Half")->isEnabled());
        window->ToolButton("PreviewTrimmed")->trigger();
    });
    int frames_stepped = 0;
    // The window's own handler is kept and called first, so counting does not change what the
    // label does.
    auto counter = window->lblFrameNo->onChange;
    window->lblFrameNo->onChange = [&] {
        counter();
        if (!window->lblFrameNo->text().isEmpty()) ++frames_stepped;
    };
    window->ToolButton("PreviewTrimmed")->trigger();
    EXPECT_GE(frames_stepped, 1);
    // The range 5 to 60 has 56 frames; fewer than 5 shows that the second click cut the run short.
    EXPECT_LT(frames_stepped, 5);
    ExpectIdle();
}

TEST_F(StepThroughTest, AfterAToolbarRunEndsTheNextButtonOnlyDoesItsOwnWork) {
    Open(TestMovie::Avi);
    Select(3, 4);
    window->ToolButton("PreviewTrimmed")->trigger();
    ExpectIdle();
    QTimer::singleShot(0, [] {
        auto* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChildren<QPushButton*>().at(1)->click();
    });
    // Only the half dialog may come up here. A frame in the record would mean that the button had
    // also started a run.
    auto seen = Record([&] { window->ToolButton("Half")->trigger(); });
    EXPECT_TRUE(seen.empty());
}

TEST_F(StepThroughTest, HiddenPanelShowsForTheStepThroughAndFollowsTheStoredSetting) {
    Open(TestMovie::Avi);
    Select(2, 3);
    for (const char* stored : {"True", "False"}) {
        SCOPED_TRACE(stored);
        SetStoredHideSelected(QString::fromLatin1(stored));
        // The window is put into the hidden state by hand in both rounds, so the outcome depends
        // on the stored value alone: "False" ends with the panel visible although it was hidden
        // before.
        window->bHideSelected = true;
        window->mnuHideSelected->setText(QStringLiteral("Show Selected Panel"));
        window->pnlPreview->hide();
        bool visible_while_stepping = false;
        QTimer look;
        OnFirstFrame(look, [&] { visible_while_stepping = window->pnlPreview->isVisible(); });
        ToggleStepThrough(*window);
        EXPECT_TRUE(visible_while_stepping);
        bool hide = QString::fromLatin1(stored) == "True";
        EXPECT_EQ(window->bHideSelected, hide);
        EXPECT_EQ(window->pnlPreview->isVisible(), !hide);
        const char* caption = hide ? "Show Selected Panel" : "Hide Selected Panel";
        EXPECT_EQ(window->mnuHideSelected->text(), caption);
        EXPECT_EQ(window->ToolButton("ShowHide")->toolTip(), caption);
    }
}

TEST_F(StepThroughTest, FrameIntervalAlreadyOverWarnsOnceAndEnds) {
    Open(TestMovie::Avi);
    Select(10, 20);
    // A rate so high that one frame's interval is lost in the clock's precision.
    window->lblFPSValue->setText(QStringLiteral("1000000000"));
    ToggleStepThrough(*window);
    // The range has 11 frames, but the run ends at the first warning instead of repeating it.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              "Your system may not be able to support this feature.\n"
              "Try closing any other open applications.");
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Warning);
    EXPECT_FALSE(window->bStepping);
    EXPECT_EQ(window->cmdPlay->text(), "Start");
}

TEST_F(StepThroughTest, NoFrameRateStepsNothingAndLeavesTheWindowUsable) {
    Open(TestMovie::Avi);
    Select(10, 12);
    for (const char* fps : {"0", ""}) {
        window->lblFPSValue->setText(QString::fromLatin1(fps));
        ToggleStepThrough(*window);
        EXPECT_FALSE(window->bStepping);
        EXPECT_TRUE(window->ToolButton("Exit")->isEnabled());
    }
    // Covers the window's own rate field as well as the label's text.
    window->dFrameRate = 0;
    auto seen = Record([&] { ToggleStepThrough(*window); });
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(window->bStepping);
    EXPECT_TRUE(window->close());
}

TEST_F(StepThroughTest, ClosingWhileSteppingIsRefused) {
    Open(TestMovie::Avi);
    Select(5, 40);
    bool closed = true;
    QTimer try_close;
    OnFirstFrame(try_close, [&] {
        closed = window->close();
        // Stops the run, which would otherwise go on to frame 40.
        window->ToolButton("PreviewTrimmed")->trigger();
    });
    window->ToolButton("PreviewTrimmed")->trigger();
    EXPECT_FALSE(closed);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              "Cannot unload while the trimmed frames are being previewed.\n"
              "Stop the Trimmed Movie Preview and then exit.");
    // Once the run is over, the same request to close is accepted.
    EXPECT_TRUE(window->close());
}

}  // namespace
