// The preview player window on a real movie with sound, and the main window's commands that
// open it. The renderers are the headless ones: the movie plays in real time.
#include "render/preview_player.h"

#include <QFileInfo>
#include <QMenuBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <functional>

#include "render/frm_preview.h"
#include "render/preview_commands.h"
#include "shell/wait_seconds.h"
#include "window_fixture.h"

namespace {

// Plays generated test movies in the preview window and compares its labels, buttons and sliders
// with what the playback graph reports. Some tests build a frmPreview themselves, call FileOpen
// and then read the graph's interfaces, which exist between opening and closing. The others
// trigger commands of the main window, where the player is modal and the call blocks until it
// closes. RunWithPlayer serves these: a timer finds the player, runs the test's checks inside it
// and clicks Exit.
class PreviewPlayerTest : public SplitterWindowTest {
protected:
    static QString AviPath() { return QString::fromStdString(TestMoviePath(TestMovie::Avi)); }

    // Waits up to 5000 ms for a pending state change to settle. The tests expect 0 after a stop, 1
    // after a pause and 2 while playing; -1 remains if the call writes nothing.
    static LONG GraphState(frmPreview& p) {
        LONG state = -1;
        p.oMediaControl->GetState(5000, &state);
        return state;
    }
    static double Position(frmPreview& p) {
        double at_s = -1;
        p.oMediaPosition->get_CurrentPosition(&at_s);
        return at_s;
    }
    /// The length as the information box writes it: the graph's, to two decimals.
    static QString LengthText(frmPreview& p) {
        double length_s = 0;
        p.oMediaPosition->get_Duration(&length_s);
        // Rounds through hundredths: 3.004 becomes 300.4, then 300, then 3, and is written as "3"
        // without trailing zeros.
        return QString::number(std::round(length_s * 100) / 100);
    }
    static void ExpectButtons(frmPreview& p, bool play, bool pause, bool stop) {
        EXPECT_EQ(p.cmdPlay->isEnabled(), play);
        EXPECT_EQ(p.cmdPause->isEnabled(), pause);
        EXPECT_EQ(p.cmdStop->isEnabled(), stop);
    }
    /// Runs `inside` once the modal player is up, then `action` returns.
    frmPreview* RunWithPlayer(const std::function<void()>& action,
                              const std::function<void(frmPreview&)>& inside) {
        frmPreview* seen = nullptr;
        // The action blocks in the player's own event loop, so a timer has to reach the player
        // from there. If no player comes up, the action returns by itself and the result stays
        // null.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The cast skips other modal dialogs, and the polling goes on.
            auto* player = qobject_cast<frmPreview*>(QApplication::activeModalWidget());
            if (!player) return;
            // Stopped before `inside` runs, because `inside` may process events itself and the
            // timer would then enter it a second time.
            poll.stop();
            // The player may be gone once the action returns, so callers compare this pointer with
            // null and do not dereference it.
            seen = player;
            inside(*player);
            // Ends the modal loop; without this click the action would not return.
            player->cmdExit->click();
        });
        poll.start();
        action();
        return seen;
    }
};

TEST_F(PreviewPlayerTest, OpeningShowsTheFactsSizesToTheVideoAndPlays) {
    frmPreview p;
    p.show();
    // With no movie opened yet, the three buttons are disabled.
    ExpectButtons(p, false, false, false);
    FileOpen(p, AviPath());
    EXPECT_EQ(p.txtDuration->text(), LengthText(p));
    EXPECT_NEAR(p.dDuration, 3.0, 0.1);
    EXPECT_EQ(p.txtRate->text(), "1");
    EXPECT_EQ(p.picVideoWindow->size(), QSize(160, 120));
    // These labels show the outer size, window frame included, unlike geometry() below.
    EXPECT_EQ(p.Label3->text(), QString::number(p.frameGeometry().width()));
    EXPECT_EQ(p.Label5->text(), QString::number(p.frameGeometry().height()));
    // The inside holds the whole picture: the menu bar and the frame take none of it.
    EXPECT_EQ(p.geometry().size(), QSize(160, p.menuBar()->height() + 120 + p.Picture1->height()));
    EXPECT_GE(p.centralWidget()->height(), 120 + p.Picture1->height());
    // QRect::bottom() is top + height - 1, so this holds when the picture ends directly above
    // Picture1 or higher, without overlap.
    EXPECT_LE(p.picVideoWindow->geometry().bottom(), p.Picture1->geometry().top() - 1);
    EXPECT_TRUE(p.bPlaying);
    EXPECT_EQ(GraphState(p), 2);
    ExpectButtons(p, false, true, true);
}

TEST_F(PreviewPlayerTest, PauseAndStop) {
    frmPreview p;
    FileOpen(p, AviPath());
    p.cmdPause->click();
    EXPECT_FALSE(p.bPlaying);
    EXPECT_EQ(GraphState(p), 1);
    ExpectButtons(p, true, false, true);
    p.cmdPlay->click();
    // Lets the movie advance, so that the stop has to bring the position back from about 0.3 s.
    QTest::qWait(300);
    p.cmdStop->click();
    EXPECT_FALSE(p.bPlaying);
    EXPECT_EQ(GraphState(p), 0);
    EXPECT_EQ(p.txtElapsed->text(), "0.0");
    EXPECT_LT(Position(p), 0.05);
    ExpectButtons(p, true, false, false);
}

TEST_F(PreviewPlayerTest, PlayAfterTheEndStartsAgainFromTheBeginning) {
    frmPreview p;
    FileOpen(p, AviPath());
    // Jumps close to the end of the 3 s movie, so that the end comes after about 0.3 s of playing.
    p.oMediaPosition->put_CurrentPosition(2.7);
    // qWaitFor keeps events running, which the player needs to notice the end. The 20 s are an
    // upper limit, not a delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.bPlaying; }, 20000));
    EXPECT_EQ(p.txtElapsed->text(), LengthText(p));
    ExpectButtons(p, true, false, false);
    p.cmdPlay->click();
    EXPECT_TRUE(p.bPlaying);
    // Playing on from where the movie ended would give a position near 3 s; a value below 1 shows
    // the restart.
    EXPECT_LT(Position(p), 1.0);
    EXPECT_EQ(GraphState(p), 2);
}

TEST_F(PreviewPlayerTest, DoubleSpeedLastsUntilTheNextOpening) {
    {
        frmPreview p;
        FileOpen(p, AviPath());
        // The indexes 0, 1 and 2 select the rates 0.5, 1 and 2.
        p.optPlaybackRate[2]->click();
        EXPECT_EQ(p.txtRate->text(), "2");
        double rate = 0;
        p.oMediaPosition->get_Rate(&rate);
        EXPECT_EQ(rate, 2.0);
        p.optPlaybackRate[0]->click();
        EXPECT_EQ(p.txtRate->text(), "0.5");
    }
    // The last player was left at 0.5, yet a new window starts with the option for normal speed.
    frmPreview again;
    EXPECT_TRUE(again.optPlaybackRate[1]->isChecked());
    FileOpen(again, AviPath());
    EXPECT_EQ(again.txtRate->text(), "1");
}

TEST_F(PreviewPlayerTest, ShowingTheControlsPausesAndShowingTheVideoPlaysEvenAfterStop) {
    frmPreview p;
    p.show();
    FileOpen(p, AviPath());
    p.mnuControls->trigger();
    EXPECT_FALSE(p.bPlaying);
    EXPECT_EQ(GraphState(p), 1);
    EXPECT_EQ(p.mnuControls->text(), "Show Video");
    EXPECT_TRUE(p.Picture2->isVisible());
    EXPECT_FALSE(p.picVideoWindow->isVisible());
    // Takes the graph from paused to stopped while the panel is up, so the playing state after
    // Close cannot come from merely resuming a pause.
    p.cmdStop->click();
    p.Command1->click();  // the panel's Close
    EXPECT_EQ(p.mnuControls->text(), "Show Controls");
    EXPECT_TRUE(p.bPlaying);
    EXPECT_EQ(GraphState(p), 2);
    EXPECT_TRUE(p.picVideoWindow->isVisible());
    EXPECT_FALSE(p.Picture2->isVisible());
}

TEST_F(PreviewPlayerTest, SlidersReachTheGraph) {
    frmPreview p;
    FileOpen(p, AviPath());
    // The slider values are the graph's own units, hundredths of a decibel for the volume: -3000
    // is -30 dB and arrives unscaled.
    p.slVolume->setValue(-3000);
    p.slBalance->setValue(4000);
    LONG volume = 0, balance = 0;
    p.oBasicAudio->get_Volume(&volume);
    p.oBasicAudio->get_Balance(&balance);
    EXPECT_EQ(volume, -3000);
    EXPECT_EQ(balance, 4000);
    // A new graph takes the sliders' values.
    FileOpen(p, AviPath());
    p.oBasicAudio->get_Volume(&volume);
    EXPECT_EQ(volume, -3000);
}

TEST_F(PreviewPlayerTest, NeverNarrowerThan179Twips) {
    frmPreview p;
    p.show();
    // At 96 dpi a pixel is 15 twips, so 2 pixels would be 30 twips, well under the limit of 179.
    p.resize(2, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(p.OuterWidthTwips(), 179);
}

TEST_F(PreviewPlayerTest, ClosingReleasesTheGraph) {
    frmPreview p;
    p.show();
    FileOpen(p, AviPath());
    p.close();
    EXPECT_FALSE(p.bPlaying);
    // The interfaces are null after closing, so GraphState and Position must not be called from
    // here on.
    EXPECT_FALSE(p.oMediaControl);
    EXPECT_FALSE(p.oMediaPosition);
    EXPECT_FALSE(p.oVideoWindow);
}

// The seek bar follows the movie and moves it, playing or paused.
TEST_F(PreviewPlayerTest, SeekBarFollowsAndMovesTheMovie) {
    frmPreview p;
    p.show();
    FileOpen(p, AviPath());
    // The bar counts milliseconds: a movie of 3 s gives a maximum near 3000.
    EXPECT_NEAR(p.slPosition->maximum(), 3000, 100);
    p.resize(400, p.height());  // the 160-pixel movie leaves the bar no room beside the buttons
    QCoreApplication::processEvents();
    EXPECT_GT(p.slPosition->width(), 200);
    // Paused first, so that the movie does not run on between the seek and the reading of its
    // position.
    PausePreview(p);
    p.slPosition->setSliderPosition(2000);  // as a drag ends there
    // setSliderPosition emits sliderMoved only while the handle is held down, so the test emits
    // the signal itself.
    emit p.slPosition->sliderMoved(2000);
    double at_s = 0;
    ASSERT_EQ(p.oMediaPosition->get_CurrentPosition(&at_s), S_OK);
    EXPECT_NEAR(at_s, 2.0, 0.05);
    EXPECT_EQ(p.txtElapsed->text(), "2");
    PlayPreview(p);
    WaitSeconds(1);
    // Called directly, so that the bar is up to date at the check whenever the player's own timer
    // last fired.
    PreviewTick(p);
    EXPECT_GT(p.slPosition->value(), 2000);
    StopPreview(p);
    EXPECT_EQ(p.slPosition->value(), 0);
}

// Play Selection plays the frames start .. end - 1 of the source: it starts at the start
// frame's time and stops at the end frame's.
TEST_F(PreviewPlayerTest, PlaySelectionPlaysJustTheSelection) {
    Open(TestMovie::Avi);  // 25 fps
    Select(10, 30);
    double started_s = -1, stopped_s = -1;
    bool stopped = false;
    frmPreview* seen = RunWithPlayer([&] { window->mnuPlaySelection->trigger(); },
                                     [&](frmPreview& p) {
                                         started_s = Position(p);
                                         // Waits at most 300 rounds of 10 ms, about 3 s. If
                                         // playback does not stop, the loop still ends and the
                                         // assertion on `stopped` fails instead of the test
                                         // hanging.
                                         for (int i = 0; i < 300 && p.bPlaying; ++i) {
                                             QThread::msleep(10);
                                             QCoreApplication::processEvents();
                                         }
                                         stopped = !p.bPlaying;
                                         // Read while the player is still open, since
                                         // RunWithPlayer clicks Exit as soon as this function
                                         // returns.
                                         stopped_s = Position(p);
                                     });
    ASSERT_TRUE(seen);
    // Frame 10 at 25 fps is 10 / 25 = 0.4 s. The tolerance covers the playing time before the poll
    // finds the window.
    EXPECT_NEAR(started_s, 0.4, 0.1);
    ASSERT_TRUE(stopped);
    // The end mark 30 is excluded: 30 / 25 = 1.2 s is where frame 29 ends. The tolerance of 0.04 s
    // is one frame.
    EXPECT_NEAR(stopped_s, 1.2, 0.04) << "the end of frame 29";
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PreviewPlayerTest, EscapeClosesThePlayer) {
    frmPreview p;
    bool unloaded = false;
    QObject::connect(&p, &frmPreview::Unloaded, [&] { unloaded = true; });
    p.show();
    FileOpen(p, AviPath());
    p.activateWindow();
    // The key press needs the active window, and activation arrives later as an event.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
    EXPECT_TRUE(unloaded);
    EXPECT_FALSE(p.oMediaControl);
}

TEST_F(PreviewPlayerTest, FileThatCannotPlayLeavesThePlayerOpen) {
    for (TestMovie movie : {TestMovie::RandomBytes, TestMovie::Empty}) {
        frmPreview p;
        p.show();
        FileOpen(p, QString::fromStdString(TestMoviePath(movie)));
        EXPECT_EQ(p.txtDuration->text(), "");
        EXPECT_TRUE(p.isVisible());
        // With nothing playable loaded, Stop, Play and a tick must still return normally; getting
        // through them is the check.
        p.cmdStop->click();
        p.cmdPlay->click();
        PreviewTick(p);
    }
}

TEST_F(PreviewPlayerTest, PlayWithoutASavedFile) {
    window->lblPlaybackFileName->setText(QString());
    // Triggering a disabled action does nothing, so the command is enabled by hand.
    window->mnuPlay->setEnabled(true);
    window->mnuPlay->trigger();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "No target file has been saved.");
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Information);
    window->lblPlaybackFileName->setText(temp.path() + "/missing.avi");
    // A name whose file is missing opens no player and adds no message: the count stays at the 1
    // from the empty name.
    bool shown = RunWithPlayer([&] { window->mnuPlay->trigger(); }, [](frmPreview&) {});
    EXPECT_FALSE(shown);
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(PreviewPlayerTest, FileMenuAndToolbarPlayTheSavedFileBesideTheMainWindow) {
    window->lblPlaybackFileName->setText(AviPath());
    window->mnuPlay->setEnabled(true);
    window->ToolButton("Play")->setEnabled(true);
    for (auto route : std::vector<std::function<void()>>{
             [&] { window->mnuPlay->trigger(); }, [&] { window->ToolButton("Play")->trigger(); }}) {
        bool main_visible = false;
        frmPreview* player = RunWithPlayer(route, [&](frmPreview& p) {
            // Noted while the player is up; after the command returns, the main window's state
            // would no longer show this.
            main_visible = window->isVisible();
            EXPECT_EQ(p.windowTitle(), "Previewing " + AviPath());
            EXPECT_TRUE(p.bPlaying);
            EXPECT_EQ(p.txtDuration->text(), LengthText(p));
        });
        EXPECT_TRUE(player);
        EXPECT_TRUE(main_visible);
    }
    // The toolbar button plays only while File > Play is enabled.
    window->mnuPlay->setEnabled(false);
    EXPECT_FALSE(RunWithPlayer([&] { window->ToolButton("Play")->trigger(); }, [](frmPreview&) {}));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PreviewPlayerTest, SourcePreviewHidesTheMainWindowWhileItPlays) {
    Open(TestMovie::Avi);
    // Starts as true, so the check below fails if the player does not come up.
    bool main_visible = true;
    frmPreview* player = RunWithPlayer([&] { window->cmdPreview->click(); },
                                       [&](frmPreview& p) {
                                           main_visible = window->isVisible();
                                           EXPECT_EQ(p.windowTitle(), "Previewing " + AviPath());
                                           EXPECT_TRUE(p.bPlaying);
                                       });
    EXPECT_TRUE(player);
    EXPECT_FALSE(main_visible);
    EXPECT_TRUE(window->isVisible());
    // The toolbar button reaches the same command.
    EXPECT_TRUE(RunWithPlayer([&] { window->ToolButton("PreviewFromDisk")->trigger(); },
                              [](frmPreview&) {}));
}

TEST_F(PreviewPlayerTest, SourcePreviewWithNothingOpenAsksForAMovieFirst) {
    // The open dialog is cancelled: nothing to play.
    EXPECT_FALSE(RunWithPlayer([&] { PreviewSource(*window); }, [](frmPreview&) {}));
    // A movie without video is refused by the Open command and not played.
    prompts.messages.clear();
    // Queues the file name that the open dialog will return.
    prompts.open_answers.push_back(QString::fromStdString(TestMoviePath(TestMovie::AudioOnly)));
    EXPECT_FALSE(RunWithPlayer([&] { PreviewSource(*window); }, [](frmPreview&) {}));
}

TEST_F(PreviewPlayerTest, WaitSecondsKeepsEventsRunningWithTheBusyPointerAndRestoresIt) {
    bool ran = false;
    // A zero timer fires when events are next processed, which here happens inside WaitSeconds.
    QTimer::singleShot(0, [&] {
        ran = true;
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    });
    WaitSeconds(0.05);
    EXPECT_TRUE(ran);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Zero and negative times must simply return.
    WaitSeconds(0);
    WaitSeconds(-1);
}

}  // namespace
