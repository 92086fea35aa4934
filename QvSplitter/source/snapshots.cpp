// Frame grabs through the snapshot file and the three picture panels.
#include "source/snapshots.h"

#include <QFileInfo>
#include <QImage>
#include <QPixmap>

#include "render-recipe/rounding.h"
#include "shell/busy_cursor.h"
#include "shell/frm_splitter.h"
#include "source/clip_text.h"
#include "source/picture_fit.h"
#include "source/time_text.h"

namespace {

// Has oMediaDet write one frame to a bitmap file and loads that file into a picture panel.
// GrabFrame fills picPreview, and ShowStartFrame and ShowEndFrame then load the same file again
// into their own panel. Setting bSnapshotPending puts a grab off until RefreshSelectedFrame runs.
// GrabSelectedFrame takes its numbers from the label texts, so callers update the labels first,
// and ConnectLabelReactions ties the derived times and tooltips to those labels.
int SliderLabelNumber(const StateLabel* label) { return RoundHalfEven(LabelNumber(label->text())); }

// Read through QImage: QPixmap::load caches by name and time stamp, and the snapshot file is
// rewritten many times a second under the same name.
// The snapshot holds device pixels of the selected panel.
void LoadSnapshot(const frmSplitter& f, QLabel* picture) {
    QImage image;
    // When the file cannot be read, the panel keeps the picture it has.
    if (!image.load(SnapshotPath(f), "BMP")) return;
    QPixmap pixmap = QPixmap::fromImage(image);
    // At a ratio of 2, a picture 800 pixels wide takes up 400 units of the layout; without this it
    // would be shown twice as large.
    pixmap.setDevicePixelRatio(f.picPreview->devicePixelRatioF());
    picture->setPixmap(pixmap);
}

}  // namespace

double CurrentFrameTime(frmSplitter& f) {
    if (f.dFrameRate == 0) return 0;
    // Frame 75 at 25 frames per second gives 3 s.
    return f.ctrlSlider->value() / f.dFrameRate;
}

QString SnapshotPath(const frmSplitter& f) {
    // The name is appended without a separator, so sTempDirectory has to end with one.
    return f.sTempDirectory.isEmpty() ? QString() : f.sTempDirectory + QStringLiteral("bitmap.bmp");
}

bool GrabFrame(frmSplitter& f, double time_s, bool pump_before_load) {
    QString path = SnapshotPath(f);
    if (path.isEmpty() || !f.oMediaDet) return false;
    // The frame in its own shape, as large as the panel shows it, in device pixels: no
    // scaling between the grab and the screen.
    const qreal scale = f.picPreview->devicePixelRatioF();
    // Layout size to device pixels: 320 x 240 at a scale of 1.5 becomes 480 x 360.
    const QSizeF inside = f.picPreview->contentsRect().size() * scale;
    const QSize size = FitPicture({RoundHalfEven(inside.width()), RoundHalfEven(inside.height())},
                                  f.dPictureAspect);
    Bstr file(path.toStdString());
    bool written =
        SUCCEEDED(f.oMediaDet->WriteBitmapBits(time_s, size.width(), size.height(), file.Get()));
    if (pump_before_load) Pump();
    LoadSnapshot(f, f.picPreview);
    // Reports whether the bitmap was written, not whether the panel could load it.
    return written;
}

void GrabSelectedFrame(frmSplitter& f) {
    BusyCursor busy;
    int start = SliderLabelNumber(f.lblStartFrameValue);
    f.ctrlSlider->SetSelStart(start);
    f.ctrlSlider->SetSelLength(SliderLabelNumber(f.lblStopFrameValue) - start);
    // The slider is set from lblCurrentFrameValue, so an outdated label would move it back. This
    // has to precede CurrentFrameTime, which reads the slider.
    f.ctrlSlider->SetValue(SliderLabelNumber(f.lblCurrentFrameValue));
    GrabFrame(f, CurrentFrameTime(f));
}

void ShowStartFrame(frmSplitter& f) {
    BusyCursor busy;
    if (!f.bFileLoaded) return;
    f.lblStartTimeValue->setText(DecimalText(CurrentFrameTime(f)));
    f.lblStartFrameValue->setText(QString::number(f.ctrlSlider->value()));
    f.lStartFrame = f.ctrlSlider->value();
    f.ctrlSlider->SetSelLength(f.lEndFrame - f.lStartFrame);
    f.bSnapshotPending = true;
    // The start label is written above because this call sets the slider's selection from it. The
    // load below reuses the snapshot file instead of grabbing a second time.
    GrabSelectedFrame(f);
    LoadSnapshot(f, f.imgPreviewStart);
    Pump();
}

void ShowEndFrame(frmSplitter& f) {
    BusyCursor busy;
    if (!f.bFileLoaded) return;
    f.lblStopTimeValue->setText(DecimalText(CurrentFrameTime(f)));
    f.lblStopTimeValue->setToolTip(
        DescribeTime(f, LabelNumber(f.lblStopTimeValue->text()), QStringLiteral("end")));
    f.lblStopFrameValue->setText(QString::number(f.ctrlSlider->value()));
    // Set before the length is computed, since the selection runs from lStartFrame to the new end.
    f.lEndFrame = f.ctrlSlider->value();
    f.ctrlSlider->SetSelLength(f.lEndFrame - f.lStartFrame);
    f.bSnapshotPending = true;
    GrabSelectedFrame(f);
    LoadSnapshot(f, f.imgPreviewStop);
    Pump();
}

void RefreshSelectedFrame(frmSplitter& f) {
    if (f.bAutoButton) return;
    // Returning here leaves bSnapshotPending set, so the request waits until a snapshot file
    // exists.
    if (!QFileInfo::exists(SnapshotPath(f))) return;
    if (f.bSnapshotPending) {
        // Cleared before the grab, so a request made while GrabFrame pumps is kept for the next
        // refresh.
        f.bSnapshotPending = false;
        GrabFrame(f, CurrentFrameTime(f), true);
    }
    QAction* play = f.ToolButton(QStringLiteral("Play"));
    if (!play) return;
    const QString target = f.lblWriteFileName->text();
    // The tooltip names the target only while the file is on disk and Play is enabled; otherwise
    // it falls back to the general text.
    bool saved =
        !target.isEmpty() && f.bFileLoaded && QFileInfo::exists(target) && play->isEnabled();
    play->setToolTip(saved ? "Play " + target
                           : QStringLiteral("Play the most recently saved file."));
}

// The reactions hold f by reference, so the form has to outlive them.
void ConnectLabelReactions(frmSplitter& f) {
    f.lblStartTimeValue->onChange = [&f] {
        double time_s = LabelNumber(f.lblStartTimeValue->text());
        f.lblStartTimeValue->setToolTip(DescribeTime(f, time_s, QStringLiteral("start")));
        f.Label7->setText(DescribeTime(f, time_s, QStringLiteral("none")));
    };
    f.lblStopFrameValue->onChange = [&f] {
        // The time comes from the slider, so code that sets this label moves the slider first. The
        // new text in turn updates the tooltip and Label9 through the reaction below.
        f.lblStopTimeValue->setText(DecimalText(CurrentFrameTime(f)));
    };
    f.lblStopTimeValue->onChange = [&f] {
        double time_s = LabelNumber(f.lblStopTimeValue->text());
        f.lblStopTimeValue->setToolTip(DescribeTime(f, time_s, QStringLiteral("end")));
        f.Label9->setText(DescribeTime(f, time_s, QStringLiteral("none")));
    };
    f.lblCurrentFrameValue->onChange = [&f] {
        f.Command1->setToolTip("Set the Start Frame to frame number " +
                               f.lblCurrentFrameValue->text() + ".");
    };
    f.lblFrameNo->onChange = [&f] {
        // lblCounter may be null, and then the number is not mirrored.
        if (f.lblCounter) f.lblCounter->setText(f.lblFrameNo->text());
    };
}
