// Markers on the position bar: apply a position, place a frame, drag, tick clicks.
#include "source/position_bar.h"

#include "shell/busy_cursor.h"
#include "shell/frm_splitter.h"
#include "source/position_rules.h"
#include "source/selection_editing.h"
#include "source/selection_undo.h"
#include "source/snapshots.h"
#include "tickbar/qv_tick.h"

namespace {

// Positions in twips along the bar are turned into frames, and the markers, slider and labels are
// made to agree. Drops and tick clicks go through SetLength for the start or SetLength2 for the
// end, while the two functions for a given frame work from the frame back to a position. A drag
// moves a separate image: BeginMarkerDrag hides the marker and sets a flag, MoveMarkerDrag shifts
// the image by that flag, and EndMarkerDrag applies its place and clears both flags.
double BarWidth(const frmSplitter& f) { return f.PositionBarWidth; }

// The slider stands on the frame under x; the selected frame's labels follow.
void ShowFrameUnder(frmSplitter& f, double x_twips) {
    // Where no frame can be read the slider stays put, but the labels are still refreshed.
    if (auto frame = FrameAtPosition(x_twips, BarWidth(f), f.lFrameCount))
        f.ctrlSlider->SetValue(*frame);
    ShowSelectedFrameLabels(f);
}

// The selection bar's left edge goes with the start marker; its width is left as it was.
void PutStartMarker(frmSplitter& f, double left_twips) {
    f.imgSplitter->SetLeft(left_twips);
    f.lblSelected->SetLeft(SelectionBarLeft(left_twips));
}

// Where a dropped marker is applied. Markers are drawn on the bar less its margin but read
// against the whole bar, so a drop next to the other marker can read as a frame beyond it; the
// frame is checked against the other end first and the drop moved onto the frame allowed.
double CheckedDrop(const frmSplitter& f, double x_twips, bool end_marker) {
    const double width = BarWidth(f);
    auto allowed = end_marker ? DroppedEndFrame(x_twips, width, f.lFrameCount, f.lStartFrame)
                              : DroppedStartFrame(x_twips, width, f.lFrameCount, f.lEndFrame);
    // Frames are compared, not positions: a drop that already reads as the allowed frame keeps its
    // exact place, and only another one is moved.
    if (!allowed || allowed == FrameAtPosition(x_twips, width, f.lFrameCount)) return x_twips;
    return PositionOfFrame(*allowed, width, f.lFrameCount).value_or(x_twips);
}

}  // namespace

void FitSelectionBar(frmSplitter& f) {
    // The width is measured from where the end marker and the bar's left edge stand now, so both
    // have to be moved first.
    f.lblSelected->SetWidth(SelectionBarWidth(f.imgSplitter2->Left(), f.lblSelected->Left()));
}

void SetLength(frmSplitter& f, double x_twips) {
    PutStartMarker(f, x_twips);
    FitSelectionBar(f);
    // The frame is read from the position as given; the snap further down shifts only the marker
    // and the bar.
    ShowFrameUnder(f, x_twips);
    Pump();
    MarkerSnap snap = SnapStartMarker(x_twips, BarWidth(f), f.lFrameCount);
    Pump();
    PutStartMarker(f, snap.left_twips);
    ShowStartFrame(f);
    Pump();
    FitSelectionBar(f);
}

void SetLength2(frmSplitter& f, double x_twips) {
    // The end marker stays at its old place until the snapped one is known, unlike the start
    // marker, which moves at once.
    ShowFrameUnder(f, x_twips);
    Pump();
    MarkerSnap snap = SnapEndMarker(x_twips, BarWidth(f), f.lFrameCount);
    Pump();
    Pump();
    f.imgSplitter2->SetLeft(snap.left_twips);
    Pump();
    FitSelectionBar(f);
    Pump();
    ShowEndFrame(f);
}

void PlaceMarkersAtEnds(frmSplitter& f) {
    f.imgSplitter->SetLeft(0);
    f.imgSplitter2->SetLeft(BarWidth(f) - kMarkerMarginTwips);
    // With the start marker at 0, its width is also its right edge, where the bar begins.
    f.lblSelected->SetLeft(f.imgSplitter->Width());
    Pump();
    f.lblSelected->SetWidth(f.imgSplitter2->Left() - f.lblSelected->Left() -
                            kSelectionBarOffsetTwips);
}

void PlaceStartMarkerForFrame(frmSplitter& f, int32_t n) {
    auto x = PositionOfFrame(n, BarWidth(f), f.lFrameCount);
    if (!x) return;
    PutStartMarker(f, *x);
    FitSelectionBar(f);
    PutStartMarker(f, SnapStartMarker(*x, BarWidth(f), f.lFrameCount).left_twips);
}

// Unlike its counterpart for the start, this also moves the slider, and with it the selected
// frame's labels.
void PlaceEndMarkerForFrame(frmSplitter& f, int32_t n) {
    auto x = PositionOfFrame(n, BarWidth(f), f.lFrameCount);
    if (!x) return;
    ShowFrameUnder(f, *x);
    f.imgSplitter2->SetLeft(SnapEndMarker(*x, BarWidth(f), f.lFrameCount).left_twips);
    FitSelectionBar(f);
}

void BeginMarkerDrag(frmSplitter& f, bool end_marker) {
    TwipsLabel* marker = end_marker ? f.imgSplitter2 : f.imgSplitter;
    TwipsLabel* image = end_marker ? f.picSplitter2 : f.picSplitter;
    marker->hide();
    image->SetGeometryTwips(marker->Left(), marker->Top(), marker->Width() / 2, marker->Height());
    image->show();
    image->raise();
    // The bar would go on showing the old range during the drag; EndMarkerDrag brings it back.
    f.lblSelected->hide();
    (end_marker ? f.bDragEnd : f.bDragStart) = true;
}

void MoveMarkerDrag(frmSplitter& f, double x_twips) {
    // The other limits are in twips, so the window's pixels are scaled by 15: 800 pixels give
    // 12000.
    const double window_twips = f.width() * 15.0;
    if (f.bDragStart)
        f.picSplitter->SetLeft(
            StartDragLeft(x_twips, f.imgSplitter2->Left(), f.QvTick1->TickSpace, window_twips));
    else if (f.bDragEnd)
        f.picSplitter2->SetLeft(
            EndDragLeft(x_twips, f.imgSplitter->Left(), f.QvTick1->TickSpace, window_twips));
}

void EndMarkerDrag(frmSplitter& f) {
    // Kept in a local because the flags are cleared before the last choices between start and end
    // are made.
    bool end_marker = f.bDragEnd;
    if (!f.bDragStart && !end_marker) return;
    Pump();
    BusyCursor busy;
    if (end_marker)
        SetLength2(f, CheckedDrop(f, f.picSplitter2->Left(), true));
    else
        SetLength(f, CheckedDrop(f, f.picSplitter->Left(), false));
    (end_marker ? f.picSplitter2 : f.picSplitter)->hide();
    f.bDragStart = f.bDragEnd = false;
    f.lblSelected->show();
    (end_marker ? f.imgSplitter2 : f.imgSplitter)->show();
    // The length is the difference of the two frames: 10 and 50 give 40.
    f.ctrlSlider->SetSelLength(f.lEndFrame - f.lStartFrame);
    if (end_marker)
        EndFromSelected(f);
    else
        StartFromSelected(f);
}

void TickClicked(frmSplitter& f, int16_t button, float x_twips) {
    BusyCursor busy;
    // Button 1 sets the start marker, any other value the end marker.
    if (button == 1)
        SetLength(f, x_twips);
    else
        SetLength2(f, x_twips);
    SelectionChanged(f);
}
