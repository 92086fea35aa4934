// Applies the layout geometry to the main window's controls and refreshes what they show.
#include "shell/layout_pass.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

#include "render-recipe/rounding.h"
#include "shell/frm_splitter.h"
#include "shell/layout_geometry.h"
#include "source/selection_editing.h"
#include "tickbar/qv_tick.h"

namespace {

// Carries a layout from the live window to ComputeLayout and back onto the controls. LayoutPass
// enlarges the window if needed, ReadInput measures it in twips, Apply places the controls, and
// RefreshContents redraws what depends on their new sizes. Measuring must follow the enlarging,
// and refreshing must come last, since PlaceBar resets the range markers. ToggleSelectedPanel
// flips bHideSelected and then runs the same pass.
double Twips(int pixels) { return pixels * 15.0; }
// 2056.67 twips, for example, is 137.1 pixels and becomes 137.
int Px(double twips) { return RoundHalfEven(twips / 15); }

// A size set on a minimised or maximised window does not take; the pass then goes on with
// the size the window has.
void RaiseToMinimum(frmSplitter& f) {
    if (f.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // The minimum applies to the outer size but resize sets the inner one, so the frame is taken
    // off. With a 16-pixel frame, an outer width of 630 is raised to an inner width of 640 - 16 =
    // 624.
    const QRect outer = f.frameGeometry(), inner = f.geometry();
    int width = inner.width(), height = inner.height();
    const int min_width = static_cast<int>(kMinWindowWidth / 15);
    const int min_height = static_cast<int>(kMinWindowHeight / 15);
    if (outer.height() < min_height) height = min_height - (outer.height() - inner.height());
    if (outer.width() < min_width) width = min_width - (outer.width() - inner.width());
    // Resizing only on a real change keeps a window that is already large enough from getting
    // another resize.
    if (width != inner.width() || height != inner.height()) f.resize(width, height);
}

// The label widths are read as they stand, so a label's new text must have its final width before
// the pass runs.
LayoutInput ReadInput(const frmSplitter& f) {
    LayoutInput in;
    const QRect outer = f.frameGeometry();
    in.window_width = Twips(outer.width());
    in.window_height = Twips(outer.height());
    in.hide_selected = f.bHideSelected;
    in.toolbar_width = Twips(f.Toolbar1->width());
    in.toolbar_height =
        Twips(f.Toolbar1->isVisible() ? f.Toolbar1->height() : f.Toolbar1->sizeHint().height());
    in.frame_count_width = Twips(f.lblFrameCount->width());
    in.label8_width = Twips(f.Label8->width());
    in.streams_width = Twips(f.lblStreams->width());
    in.video_value_width = Twips(f.lblVideoStreamValue->width());
    in.video_caption_width = Twips(f.lblVideoStream->width());
    return in;
}

// Tops count from below the menu bar, where the toolbar starts; the client widget starts
// below the toolbar.
struct Placer {
    // The toolbar's height in twips. With a 600-twip toolbar, a top of 1020 becomes 420 inside the
    // client widget.
    double client_top;
    void operator()(QWidget* w, const TwipsRect& r) const {
        PlaceTwips(w, r.left, r.top - client_top, r.width, r.height);
    }
    void operator()(TwipsLabel* w, const TwipsRect& r) const {
        w->SetGeometryTwips(r.left, r.top - client_top, r.width, r.height);
    }
};

// Only the horizontal place changes; the control keeps its current y.
void PlaceLeft(QWidget* w, double left) { w->move(Px(left), w->y()); }

void PlaceInsidePanels(frmSplitter& f, const LayoutGeometry& g) {
    const double P = g.panel_width;
    PlaceLeft(f.Command2, g.Command2_left);
    PlaceLeft(f.Command1, g.Command2_left);
    f.ctrlSlider->resize(Px(g.ctrlSlider_width), f.ctrlSlider->height());
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.cmdStartUp, f.cmdStartDown, f.picStartSlider, f.cmdEndUp,
                                         f.cmdEndDown, f.picEndSlider})
        PlaceLeft(w, g.step_buttons_left);
    // The values reach to the buttons at the right; the words span the panel.
    const double values_end = g.Command2_left - 60;
    // The right limit is converted to pixels before the label's own x is taken off, because x() is
    // already in pixels. A limit of 137 and an x of 40 give a width of 97.
    for (QLabel* value : {f.lblCurrentFrameValue, f.lblCurrentTimeValue})
        value->resize(Px(values_end) - value->x(), value->height());
    for (QLabel* value :
         {f.lblStartFrameValue, f.lblStartTimeValue, f.lblStopFrameValue, f.lblStopTimeValue})
        value->resize(Px(g.step_buttons_left - 60) - value->x(), value->height());
    for (QLabel* words : {f.Label7, f.Label9}) words->resize(Px(P - 330), words->height());
}

void PlaceFacts(frmSplitter& f, const LayoutGeometry& g) {
    PlaceLeft(f.lblFrameCount, g.lblFrameCount_left);
    PlaceLeft(f.Label8, g.Label8_left);
    PlaceLeft(f.lblStreams, g.lblStreams_left);
    PlaceLeft(f.lblStreamsValue, g.lblStreamsValue_left);
    PlaceLeft(f.lblVideoStreamValue, g.lblVideoStreamValue_left);
    PlaceLeft(f.lblVideoStream, g.lblVideoStream_left);
}

// The markers go to the two ends of the bar here, which stands for the full range; SetStart and
// SetEnd run later in the pass.
void PlaceBar(frmSplitter& f, const LayoutGeometry& g, const Placer& place) {
    place(f.QvTick1, g.QvTick1);
    place(f.PositionBar, g.PositionBar);
    f.PositionBarWidth = g.PositionBar.width;
    f.imgSplitter->SetLeft(g.imgSplitter_left);
    f.imgSplitter2->SetLeft(g.imgSplitter2_left);
    f.lblSelected->SetLeft(g.lblSelected_left);
    f.lblSelected->SetWidth(g.lblSelected_width);
}

void Apply(frmSplitter& f, const LayoutGeometry& g) {
    // This must choose the toolbar height the same way as ReadInput. A hidden toolbar counts with
    // its preferred height, so the controls do not shift when it appears.
    const Placer place{
        Twips(f.Toolbar1->isVisible() ? f.Toolbar1->height() : f.Toolbar1->sizeHint().height())};
    place(f.lblNet, g.lblNet);
    place(f.picFPS, g.picFPS);
    // ComputeLayout leaves this height at zero, so the progress bar keeps its own.
    place(f.ProgressBar1, {g.ProgressBar1.left, g.ProgressBar1.top, g.ProgressBar1.width,
                           Twips(f.ProgressBar1->height())});
    f.picPreview->setVisible(g.preview_visible);
    f.pnlPreview->setVisible(g.preview_visible);
    place(f.pnlPreview, g.pnlPreview);
    place(f.pnlStart, g.pnlStart);
    place(f.pnlEnd, g.pnlEnd);
    place(f.picPreview, g.picPreview);
    place(f.imgPreviewStart, g.imgPreviewStart);
    place(f.imgPreviewStop, g.imgPreviewStop);
    PlaceInsidePanels(f, g);
    PlaceFacts(f, g);
    PlaceBar(f, g, place);
    // These two positions are relative to their containers, so they bypass the Placer and its
    // toolbar offset.
    PlaceTwips(f.picToolCaption, g.picToolCaption.left, g.picToolCaption.top,
               g.picToolCaption.width, g.picToolCaption.height);
    PlaceTwips(f.lblCounter, g.lblCounter.left, g.lblCounter.top, g.lblCounter.width,
               g.lblCounter.height);
}

// The panels show their frames again at the new size and the markers go back on them.
void RefreshContents(frmSplitter& f) {
    if (f.bFileLoaded) SliderScrolled(f);
    // Both text boxes are filled from the labels before SetStart and SetEnd are called.
    f.txtEnd->setText(f.lblStopFrameValue->text());
    f.txtStart->setText(f.lblStartFrameValue->text());
    SetStart(f);
    SetEnd(f);
}

}  // namespace

void LayoutPass(frmSplitter& f) {
    if (!f.Toolbar1 || !f.PositionBar) return;  // still being built
    RaiseToMinimum(f);
    Apply(f, ComputeLayout(ReadInput(f)));
    RefreshContents(f);
}

QString ActionCaption(const QAction* action) {
    QString text = action->text();
    return text.remove(u'&');
}

void ShowPanelCaption(frmSplitter& f) {
    const QString caption = f.bHideSelected ? QStringLiteral("Show Selected Panel")
                                            : QStringLiteral("Hide Selected Panel");
    // ToggleSelectedPanel compares against this caption, so the wording must stay the same in both
    // places.
    f.mnuHideSelected->setText(caption);
    f.ToolButton(QStringLiteral("ShowHide"))->setToolTip(caption);
}

// The caption names the action to take, not the current state. "Hide Selected Panel" makes the
// comparison 0, so hidden is false and bHideSelected becomes true; with another caption the panel
// is shown.
void ToggleSelectedPanel(frmSplitter& f) {
    const bool hidden =
        ActionCaption(f.mnuHideSelected)
            .compare(QStringLiteral("Hide Selected Panel"), Qt::CaseInsensitive) != 0;
    f.bHideSelected = !hidden;
    ShowPanelCaption(f);
    LayoutPass(f);
}
