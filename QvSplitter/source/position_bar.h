// The position bar: start and end markers, the selection bar between them, their drags and
// the tick bar's clicks.
#pragma once

#include <cstdint>

class frmSplitter;
class QMouseEvent;

/// Moves the start marker to the frame under x (twips on the bar) and applies it as start.
void SetLength(frmSplitter& f, double x_twips);
/// Moves the end marker to the frame under x and applies it as end.
void SetLength2(frmSplitter& f, double x_twips);

/// The markers at the two ends of the bar and the selection bar between, as after an open.
void PlaceMarkersAtEnds(frmSplitter& f);
/// Marker placement for frame n, used by the step buttons.
void PlaceStartMarkerForFrame(frmSplitter& f, int32_t n);
void PlaceEndMarkerForFrame(frmSplitter& f, int32_t n);
/// The selection bar reaches from its left edge to the end marker.
void FitSelectionBar(frmSplitter& f);

/// Marker drags: button down, move and up on a marker; x in twips on the bar.
void BeginMarkerDrag(frmSplitter& f, bool end_marker);
void MoveMarkerDrag(frmSplitter& f, double x_twips);
void EndMarkerDrag(frmSplitter& f);

/// A click on the tick bar: left button moves the start marker, any other the end marker.
void TickClicked(frmSplitter& f, int16_t button, float x_twips);
