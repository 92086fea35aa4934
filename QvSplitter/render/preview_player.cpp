// The preview player's routines.
#include "render/preview_player.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <cmath>

#include "com/bstr.h"
#include "render-recipe/rounding.h"
#include "render/frm_preview.h"
#include "render/user_number.h"

namespace {

// Window sizes are passed in twips while Qt widgets measure in pixels; 15 twips to the pixel
// corresponds to 96 pixels per inch.
constexpr int kTwipsPerPixel = 15;
// Indexed like optPlaybackRate, so the order here must match the three option buttons; index 1 is
// normal speed.
constexpr double kRates[] = {0.5, 1.0, 2.0};
constexpr double kStopMargin_s = 0.001;  // a range stops this much before its end time

/// Runs `action` when the mouse moves over the watched widget.
class MouseMoveWatcher : public QObject {
public:
    MouseMoveWatcher(QObject* parent, std::function<void()> action)
        : QObject(parent), action_(std::move(action)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) action_();
        // The event is passed on, so the slider still handles the drag itself.
        return false;
    }

private:
    std::function<void()> action_;
};

// Stop and Pause share one flag here. The paused state, with Play and Stop on and Pause off, does
// not fit this and is set directly in PausePreview.
void SetButtons(frmPreview& p, bool play, bool stop_and_pause) {
    p.cmdPlay->setEnabled(play);
    p.cmdStop->setEnabled(stop_and_pause);
    p.cmdPause->setEnabled(stop_and_pause);
}

void ApplyVolume(frmPreview& p) {
    // Without an audio view the slider just keeps its value, and BuildGraph applies it when the
    // next file is opened.
    if (p.oBasicAudio) p.oBasicAudio->put_Volume(p.slVolume->value());
}

void ApplyBalance(frmPreview& p) {
    if (p.oBasicAudio) p.oBasicAudio->put_Balance(p.slBalance->value());
}

int SelectedRate(const frmPreview& p) {
    for (int i = 0; i < 3; ++i)
        if (p.optPlaybackRate[i]->isChecked()) return i;
    // Normal speed is the fallback when no option is checked, so the result is a valid index into
    // kRates.
    return 1;
}

// Steps 3 to 8 of opening: the graph, its sound and its video window.
void BuildGraph(frmPreview& p) {
    // ReleasePlayer has emptied the views before this runs, so after a failure they stay null, and
    // the other routines test for that before each use.
    if (FAILED(CreatePlaybackGraph(IPlaybackControl::iid, p.oMediaControl.PutVoid()))) return;
    BSTR path = SysAllocStringUtf8(p.sFileName.toStdString());
    p.oMediaControl->RenderFile(path);
    // The string belongs to the caller, so it is freed here once RenderFile has returned.
    SysFreeString(path);
    p.oBasicAudio = p.oMediaControl.As<IBasicAudio>(IBasicAudio::iid);
    ApplyVolume(p);
    ApplyBalance(p);
    p.oVideoWindow = p.oMediaControl.As<IVideoWindow>(IVideoWindow::iid);
    if (p.oVideoWindow) {
        // The style carries neither caption nor border bits, so the video fills its box without a
        // frame of its own.
        p.oVideoWindow->put_WindowStyle(WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
        p.oVideoWindow->put_Top(0);
        p.oVideoWindow->put_Left(0);
        LONG width = 0, height = 0;
        // The natural size is read and the box resized before the video window is put into it. If
        // either call fails, the box and the window keep their present size.
        if (SUCCEEDED(p.oVideoWindow->get_Width(&width)) &&
            SUCCEEDED(p.oVideoWindow->get_Height(&height)))
            SizeToVideo(p, width, height);
        p.oVideoWindow->put_Owner(static_cast<OAHWND>(p.picVideoWindow->winId()));
    }
    p.oMediaEvent = p.oMediaControl.As<IMediaEvent>(IMediaEvent::iid);
    p.oMediaPosition = p.oMediaControl.As<IMediaPosition>(IMediaPosition::iid);
}

}  // namespace

void LoadPreview(frmPreview& p) {
    // 5625 by 5670 twips are 375 by 378 pixels, the size until a video sets its own.
    p.SetOuterSizeTwips(5625, 5670);
    p.optPlaybackRate[1]->setChecked(true);
    p.tmrTimer->setInterval(250);
    // Nothing is loaded yet, so all three buttons stay off until FileOpen enables them.
    SetButtons(p, false, false);
    p.CentreOnScreen();
}

void ConnectPreviewHandlers(frmPreview& p) {
    QObject::connect(p.cmdPlay, &QToolButton::clicked, &p, [&p] { PlayPreview(p); });
    QObject::connect(p.cmdPause, &QToolButton::clicked, &p, [&p] { PausePreview(p); });
    QObject::connect(p.cmdStop, &QToolButton::clicked, &p, [&p] { StopPreview(p); });
    QObject::connect(p.cmdExit, &QToolButton::clicked, &p, [&p] { ExitPreview(p); });
    QObject::connect(p.mnuExit, &QAction::triggered, &p, [&p] { ExitPreview(p); });
    QObject::connect(p.mnuControls, &QAction::triggered, &p, [&p] { ToggleControls(p); });
    QObject::connect(p.Command1, &QPushButton::clicked, &p, [&p] { ToggleControls(p); });
    QObject::connect(p.tmrTimer, &QTimer::timeout, &p, [&p] { PreviewTick(p); });
    // The 250 ms timer would be too coarse for the end of a range: at 25 frames per second a frame
    // lasts 40 ms, so up to six more frames could pass between two ticks. This timer is started by
    // PlayRange.
    p.tmrStopAt->setInterval(5);
    QObject::connect(p.tmrStopAt, &QTimer::timeout, &p, [&p] { StopAtEndOfRange(p); });
    // sliderMoved comes from the user's dragging and not from setValue, so the timer can move the
    // bar without causing a seek.
    QObject::connect(p.slPosition, &QSlider::sliderMoved, &p, [&p](int ms) { SeekPreview(p, ms); });
    QObject::connect(p.slPosition, &QSlider::actionTriggered, &p, [&p](int action) {
        // Clicks and keys on the bar move it by steps; the value comes after this signal.
        if (action != QAbstractSlider::SliderMove)
            QTimer::singleShot(0, &p, [&p] { SeekPreview(p, p.slPosition->value()); });
    });
    QObject::connect(p.slVolume, &QSlider::valueChanged, &p, [&p] { ApplyVolume(p); });
    QObject::connect(p.slBalance, &QSlider::valueChanged, &p, [&p] { ApplyBalance(p); });
    p.slVolume->installEventFilter(new MouseMoveWatcher(p.slVolume, [&p] { ApplyVolume(p); }));
    p.slBalance->installEventFilter(new MouseMoveWatcher(p.slBalance, [&p] { ApplyBalance(p); }));
    for (int i = 0; i < 3; ++i)
        QObject::connect(p.optPlaybackRate[i], &QRadioButton::clicked, &p,
                         [&p, i] { ChooseRate(p, i); });
    // Escape closes the player, as the Exit button does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &p);
    QObject::connect(escape, &QShortcut::activated, &p, [&p] { ExitPreview(p); });
    // This timer is not stopped by pausing or stopping; PreviewTick returns at once while bPlaying
    // is false.
    p.tmrTimer->start();
}

void FileOpen(frmPreview& p, const QString& path) {
    // The old graph has to go first, because BuildGraph fills the same view fields.
    ReleasePlayer(p, true);
    p.sFileName = path;
    BuildGraph(p);
    // The speed option survives a change of file, so the new graph is given the selected rate
    // instead of starting at its own default.
    if (p.oMediaPosition) p.oMediaPosition->put_Rate(kRates[SelectedRate(p)]);
    double length_s = 0;
    if (p.oMediaPosition && SUCCEEDED(p.oMediaPosition->get_Duration(&length_s))) {
        p.dDuration = RoundTwoDecimals(length_s);
        p.txtDuration->setText(UserNumberText(p.dDuration));
        // The bar counts in milliseconds: a length of 12.3456 s gives a maximum of 12346, a page
        // step of 1234 and a single step of one second. The lower limit of 1 keeps the page step
        // usable for lengths under 10 ms.
        p.slPosition->setRange(0, int(std::lround(length_s * 1000)));
        p.slPosition->setPageStep(std::max(1, p.slPosition->maximum() / 10));
        p.slPosition->setSingleStep(1000);
    }
    p.dStartPosition = 0;
    double rate = 0;
    // The rate is read back from the graph, so the text shows what is in force even if the
    // requested rate was refused.
    if (p.oMediaPosition && SUCCEEDED(p.oMediaPosition->get_Rate(&rate))) {
        p.dRate = rate;
        p.txtRate->setText(UserNumberText(p.dRate));
    }
    SetButtons(p, true, false);
    p.CentreOnScreen();
    PlayPreview(p);
}

void PlayPreview(frmPreview& p) {
    if (p.oMediaPosition) {
        double at_s = 0;
        p.oMediaPosition->get_CurrentPosition(&at_s);
        int64_t at = RoundHalfEven64(at_s);
        // Start and end are compared in whole seconds. With a duration of 12.35 s, a movie paused
        // at 11.8 s rounds to 12, equals the rounded duration and starts over. The third test uses
        // the exact time and applies when a range is set: StopAtEndOfRange parks a range ending at
        // 4.0 s at 3.999 s, and Play from there returns to the start.
        if (at < RoundHalfEven64(p.dStartPosition) || RoundHalfEven64(p.dDuration) == at ||
            (p.dStopPosition > 0 && at_s >= p.dStopPosition - kStopMargin_s))
            p.oMediaPosition->put_CurrentPosition(p.dStartPosition);
    }
    if (p.oMediaControl) p.oMediaControl->Run();
    p.bPlaying = true;
    SetButtons(p, false, true);
}

void PausePreview(frmPreview& p) {
    if (p.oMediaControl) p.oMediaControl->Pause();
    p.bPlaying = false;
    p.cmdPlay->setEnabled(true);
    // Stop stays available while paused, so the movie can still be sent back to 0.
    p.cmdStop->setEnabled(true);
    p.cmdPause->setEnabled(false);
}

void StopPreview(frmPreview& p) {
    if (p.oMediaControl) p.oMediaControl->Stop();
    p.bPlaying = false;
    // The movie goes to 0 even when a range is set. With a start of 2 s the next Play finds 0
    // below 2 and seeks to the start itself.
    if (p.oMediaPosition) p.oMediaPosition->put_CurrentPosition(0);
    p.txtElapsed->setText(QStringLiteral("0.0"));
    p.slPosition->setValue(0);
    SetButtons(p, true, false);
}

void ExitPreview(frmPreview& p) {
    StopPreview(p);
    p.close();
}

void PreviewTick(frmPreview& p) {
    // Besides saving work, this keeps the zeroed display of StopPreview and the parked position of
    // a finished range from being overwritten.
    if (!p.bPlaying) return;
    LONG code = 0;
    // The wait holds up the window for at most 100 ms per tick. Running out of time counts as a
    // failure and gives code 0, meaning the movie is still going.
    if (!p.oMediaEvent || FAILED(p.oMediaEvent->WaitForCompletion(100, &code))) code = 0;
    // A code other than 0 says that playback has ended, whether at the end of the movie or through
    // an error; both show the full duration and offer Play again.
    if (code != 0) {
        p.txtElapsed->setText(UserNumberText(RoundTwoDecimals(p.dDuration)));
        p.slPosition->setValue(p.slPosition->maximum());
        SetButtons(p, true, false);
        p.bPlaying = false;
        return;
    }
    double at_s = 0;
    if (p.oMediaPosition && SUCCEEDED(p.oMediaPosition->get_CurrentPosition(&at_s))) {
        p.txtElapsed->setText(UserNumberText(RoundTwoDecimals(at_s)));
        // While the user holds the handle the bar is left alone, otherwise each tick would pull it
        // back to the playing position.
        if (!p.slPosition->isSliderDown()) p.slPosition->setValue(int(std::lround(at_s * 1000)));
    }
}

void PlayRange(frmPreview& p, double start_s, double stop_s) {
    // Both limits must be set before PlayPreview, which reads them to decide whether to seek. The
    // pause and the seek come before it too, since the movie may already be running from FileOpen.
    p.dStartPosition = start_s;
    p.dStopPosition = stop_s;
    if (p.oMediaControl) p.oMediaControl->Pause();
    if (p.oMediaPosition) p.oMediaPosition->put_CurrentPosition(start_s);
    PlayPreview(p);
    p.tmrStopAt->start();
}

void StopAtEndOfRange(frmPreview& p) {
    double at_s = 0;
    // The timer keeps running after the range has ended, and bPlaying being false makes the later
    // checks return here. That way a second Play is watched again without restarting the timer.
    if (!p.bPlaying || p.dStopPosition <= 0 || !p.oMediaPosition ||
        FAILED(p.oMediaPosition->get_CurrentPosition(&at_s)) || at_s < p.dStopPosition)
        return;
    // The pause lands a little past the end: back to just before it, where the last frame of
    // the range shows.
    PausePreview(p);
    // For a range ending at 4.0 s this gives 3.999 s and a bar value of 3999. At 25 frames per
    // second that lies within frame 99, shown from 3.96 s, and not yet in frame 100.
    at_s = p.dStopPosition - kStopMargin_s;
    p.oMediaPosition->put_CurrentPosition(at_s);
    p.txtElapsed->setText(UserNumberText(RoundTwoDecimals(at_s)));
    p.slPosition->setValue(int(std::lround(at_s * 1000)));
}

void SeekPreview(frmPreview& p, int ms) {
    if (!p.oMediaPosition) return;
    // The bar's milliseconds become seconds, so 2500 seeks to 2.5 s.
    p.oMediaPosition->put_CurrentPosition(ms / 1000.0);
    p.txtElapsed->setText(UserNumberText(RoundTwoDecimals(ms / 1000.0)));
}

void ChooseRate(frmPreview& p, int index) {
    // With no graph the option button still keeps the choice, which FileOpen picks up through
    // SelectedRate.
    if (!p.oMediaControl) return;
    p.txtRate->setText(UserNumberText(kRates[index]));
    if (p.oMediaPosition) p.oMediaPosition->put_Rate(kRates[index]);
}

void ToggleControls(frmPreview& p) {
    // The menu text names the next action and is also the record of the current state: "Show
    // Controls" means the video is showing. Changing the wording here or in the form without the
    // other would break the toggle.
    if (p.mnuControls->text() == QLatin1String("Show Controls")) {
        PausePreview(p);
        p.Picture2->move(0, 0);
        p.SetOuterSizeTwips(p.Picture2->width() * kTwipsPerPixel,
                            (p.Picture1->height() + p.Picture2->height()) * kTwipsPerPixel);
        p.Picture2->show();
        p.picVideoWindow->hide();
        p.mnuControls->setText(QStringLiteral("Show Video"));
    } else {
        p.Picture2->hide();
        p.picVideoWindow->show();
        p.mnuControls->setText(QStringLiteral("Show Controls"));
        p.SetOuterSizeTwips(p.picVideoWindow->width() * kTwipsPerPixel,
                            (p.Picture1->height() + p.picVideoWindow->height()) * kTwipsPerPixel);
        // Resumes the movie paused on the way to the controls, unless PlayPreview finds it at its
        // end and starts it over.
        PlayPreview(p);
    }
    p.CentreOnScreen();
}

// The outside holds the frame and the menu bar besides the picture and the button bar, so the
// whole picture shows; the size fields give the size asked for, which a window manager may
// apply only later.
void SizeToVideo(frmPreview& p, int width_px, int height_px) {
    p.picVideoWindow->resize(width_px, height_px);
    // With a frame adding 16 by 39 pixels, a menu of 22 and a bar of 60, a video of 320 by 240
    // gives 336 by 361 pixels, which is 5040 by 5415 twips.
    const QSize frame = p.frameGeometry().size() - p.geometry().size();
    const int menu = p.menuBar()->isHidden() ? 0 : p.menuBar()->sizeHint().height();
    const int width = width_px + frame.width();
    const int height = frame.height() + menu + p.Picture1->height() + height_px;
    p.SetOuterSizeTwips(width * kTwipsPerPixel, height * kTwipsPerPixel);
    // The window may end up wider than asked, for instance through a minimum width; the larger
    // value is shown then.
    p.Label3->setText(QString::number(std::max(width, p.OuterWidthTwips() / kTwipsPerPixel)));
    p.Label5->setText(QString::number(height));
}

void ReleasePlayer(frmPreview& p, bool pump) {
    // Cleared before events are processed, so that a timer tick arriving during the pump returns
    // early and does not touch a graph about to go.
    p.bPlaying = false;
    if (pump) QCoreApplication::processEvents();
    if (p.oMediaControl) p.oMediaControl->Stop();
    if (p.oVideoWindow) {
        QScreen* screen = QGuiApplication::primaryScreen();
        int width_twips = screen ? screen->geometry().width() * kTwipsPerPixel : 0;
        // Without an owner the video window becomes a top-level window of its own, so it is moved
        // far to the right first and does not flash up on the screen. The owner must be dropped
        // while picVideoWindow still exists.
        p.oVideoWindow->put_Left(8 * width_twips);
        p.oVideoWindow->put_Owner(0);
    }
    // Emptying the fields gives up the references, and the null values tell the other routines
    // that no movie is loaded.
    p.oBasicAudio = {};
    p.oMediaControl = {};
    p.oVideoWindow = {};
    p.oMediaPosition = {};
    p.oMediaEvent = {};
}
