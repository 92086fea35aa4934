// The Open command and the stream facts it applies.
#include "source/open_movie.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScopedValueRollback>

#include "render-recipe/rounding.h"
#include "shell/busy_cursor.h"
#include "shell/frm_splitter.h"
#include "shell/remembered_choices.h"
#include "source/clip_text.h"
#include "source/file_helpers.h"
#include "source/file_names.h"
#include "source/keyframes.h"
#include "source/position_bar.h"
#include "source/selection_editing.h"
#include "source/selection_undo.h"
#include "source/snapshots.h"
#include "source/time_text.h"
#include "tickbar/qv_tick.h"

namespace {

const QString kVideoType = QString::fromStdString(GuidToString(MEDIATYPE_Video));
const QString kAudioType = QString::fromStdString(GuidToString(MEDIATYPE_Audio));

struct StreamScan {
    LONG streams = 0;
    LONG video_index = -1;
    double picture_aspect = 0;
};

// Walks the streams in order; each video stream applies its length and rate, so the last wins.
StreamScan ScanStreams(frmSplitter& f, IMediaDet* detector) {
    StreamScan scan;
    if (FAILED(detector->get_OutputStreams(&scan.streams))) scan.streams = 0;
    for (LONG i = 0; i < scan.streams; ++i) {
        if (FAILED(detector->put_CurrentStream(i))) continue;
        Bstr type;
        if (FAILED(detector->get_StreamTypeB(type.Put()))) continue;
        QString text = QString::fromStdString(type.Utf8());
        if (text.compare(kVideoType, Qt::CaseInsensitive) == 0) {
            scan.video_index = i;
            double length_s = 0, rate = 0;
            detector->get_StreamLength(&length_s);
            detector->get_FrameRate(&rate);
            SetStreamInfo(f, length_s, rate);
        } else if (text.compare(kAudioType, Qt::CaseInsensitive) == 0) {
            f.bHasAudio = true;
        }
    }
    if (scan.video_index >= 0 && FAILED(detector->get_PictureAspect(&scan.picture_aspect)))
        scan.picture_aspect = 0;
    return scan;
}

void ShowSelectionControls(frmSplitter& f) {
    f.PositionBar->setEnabled(true);
    f.PositionBar->show();
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.ctrlSlider, f.Command2, f.Command1, f.cmdPlay})
        w->show();
    f.ToolButton(QStringLiteral("PreviewTrimmed"))->setEnabled(true);
    f.ToolButton(QStringLiteral("Half"))->setEnabled(true);
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.cmdSelStart, f.cmdSetStop, f.txtStart, f.txtEnd})
        w->show();
    f.mnuNew->setEnabled(true);
    f.mnuSave->setEnabled(true);
    f.ToolButton(QStringLiteral("SaveAs"))->setEnabled(true);
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.cmdStartUp, f.cmdStartDown, f.cmdEndUp, f.cmdEndDown,
                                         f.picStartSlider, f.picEndSlider})
        w->show();
    f.lblSaveAs->setEnabled(true);
    f.lblFileName->setEnabled(true);
    f.lblSelected->show();
    f.QvTick1->show();
    f.QvTick1->Refresh();
}

// Nothing of the previous movie may stay in the panels, nor in the snapshot file, which a
// grab that fails on the new movie would load again.
void ForgetPreviousPictures(frmSplitter& f) {
    QFile::remove(SnapshotPath(f));
    for (QLabel* picture : {f.picPreview, f.imgPreviewStart, f.imgPreviewStop}) picture->clear();
}

// The selected frame's labels for the new movie; without a frame rate every frame is at 0 s.
void ShowOpenedFrameLabels(frmSplitter& f) {
    ShowSelectedFrameLabels(f);
    if (f.dFrameRate == 0) f.lblCurrentTimeValue->setText(QStringLiteral("0"));
}

// The window after a probe that found video: facts, first frame, markers, whole selection.
void SetUpWindow(frmSplitter& f, ComPtr<IMediaDet> detector, const QString& name,
                 const StreamScan& scan, BusyCursor& busy) {
    ForgetPreviousPictures(f);
    ReadKeyframesOfMovie(f, name);
    f.lblSelected->hide();
    f.oMediaDet = std::move(detector);
    f.dPictureAspect = scan.picture_aspect;
    Pump();
    if (!name.isEmpty()) f.sSourceFile = name;
    Pump();
    f.lblStreamsValue->setText(QString::number(scan.streams));
    f.lblVideoStreamValue->setText(QString::number(scan.video_index + 1));
    GrabFrame(f, 0);
    f.bFileLoaded = true;
    f.bSnapshotPending = false;
    f.ctrlSlider->SetValue(0);
    SliderScrolled(f);
    Pump();
    ShowOpenedFrameLabels(f);
    PlaceMarkersAtEnds(f);
    SetLength(f, 0);
    ShowSelectionControls(f);
    busy.Restore();
    ShowOpenedFrameLabels(f);
    f.txtStart->setText(QStringLiteral("0"));
    f.txtEnd->setText(QString::number(f.lFrameCount));
    f.lEndFrame = f.lFrameCount;
    f.ctrlSlider->SetValue(f.lFrameCount);
    f.lblFrameCount->setText(QString::number(f.lFrameCount));
    SetEnd(f);
    // Set End grabs only with a frame rate; without one the end is the frame at 0 s.
    if (f.dFrameRate == 0) f.imgPreviewStop->setPixmap(f.picPreview->pixmap());
    SliderScrolled(f);
    Pump();
    f.ToolButton(QStringLiteral("PreviewFromDisk"))
        ->setToolTip("Preview " + StripPath(f.sSourceFile));
    SetStart(f);
    ResetSelectionHistory(f);
    EnableSelectionCommands(f, true);
}

}  // namespace

void SetStreamInfo(frmSplitter& f, double length_s, double rate) {
    f.dFrameRate = rate;
    f.lFrameCount = RoundHalfEven(length_s * rate);
    f.ctrlSlider->SetSelStart(0);
    f.ctrlSlider->SetSelLength(0);
    f.ctrlSlider->SetRange(0, f.lFrameCount);
    int32_t ticks = f.lFrameCount;  // the tick bar may lower its copy; the frame count stays
    f.QvTick1->CreateTicks(ticks);
    f.QvTick1->Refresh();
    f.ctrlSlider->setPageStep(SliderStepsFor(f.lFrameCount).large_change);
    f.ctrlSlider->setSingleStep(SliderStepsFor(f.lFrameCount).small_change);
    f.ctrlSlider->setTickInterval(100);
    f.lblStartTimeValue->setText(QStringLiteral("0"));
    f.lblStopTimeValue->setText(FrameTimeText(f.lFrameCount, rate));
    f.lblStopTimeValue->setToolTip(
        DescribeTime(f, LabelNumber(f.lblStopTimeValue->text()), QStringLiteral("end")));
    f.lblFPSValue->setText(DecimalText(rate));
}

void OpenMovie(frmSplitter& f) {
    if (f.bOpening) return;
    const QString name = f.Prompts().OpenFileName(QtNameFilter(SetFilter()), LastMovieFolder());
    if (name.isEmpty()) return;
    OpenMovieFile(f, name);
}

void OpenMovieFile(frmSplitter& f, const QString& name) {
    // The open pumps events; an Open started from one of them would mix its movie into this
    // one (its detector and counts with our path and streams), so it is refused.
    if (f.bOpening || name.isEmpty()) return;
    QScopedValueRollback opening(f.bOpening, true);
    f.bOpenFailed = false;
    BusyCursor busy;
    QFileInfo file(name);
    if (!file.exists() || file.size() == 0) {
        busy.Restore();
        f.Prompts().Message(
            "The file " + name + (file.exists() ? " is empty." : " cannot be found."),
            PromptIcon::Warning);
        return;
    }
    if (!FileExists(name)) return;

    ComPtr<IMediaDet> detector;
    if (SUCCEEDED(CreateMediaDet(detector.Put()))) {
        Bstr path(name.toStdString());
        if (FAILED(detector->put_Filename(path.Get()))) detector.Reset();
    }
    f.lblReadFileName->setText(name);
    const QString target = FreeSuggestedTarget(name, f.lSaveCount, FileOrLinkExists);
    f.lblWriteFileName->setText(target);
    f.lblPlaybackFileName->setText(target);

    f.bHasAudio = false;
    StreamScan scan = detector ? ScanStreams(f, detector.Get()) : StreamScan{};
    if (scan.video_index < 0) {
        f.Prompts().Message(
            QStringLiteral("The Selected File does not contain an editable video stream."),
            PromptIcon::Warning);
        busy.Restore();
        f.bOpenFailed = true;
        return;
    }
    SetUpWindow(f, std::move(detector), name, scan, busy);
    RememberOpenedMovie(f, name);
}

QString DroppedMovie(const frmSplitter& f, const QMimeData* data) {
    if (!data || !f.mnuNew->isEnabled() || f.bOpening) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}
