// The layout pass's arithmetic: twips in, twips out.
#include "shell/layout_geometry.h"

#include <algorithm>

namespace {

// Builds the window's layout in stages that hand results on through one LayoutGeometry.
// ComputeLayout first raises the window size to the minimum. PlaceAcross then derives the strip
// and bar widths, PlacePanels and PlaceFacts divide the strip width, and PlaceFromBottom comes
// after them because it reads the tops and the bar's left and width they set. PlaceToolCaption
// depends on the toolbar's size alone.
void PlaceAcross(LayoutGeometry& g) {
    const double W = g.window_width;
    g.lblNet = {0, 735, W, 315};
    g.facts_width = W - 460;
    g.picFPS = {150, kFactsTop, g.facts_width, kFactsHeight};
    g.ProgressBar1 = {g.picFPS.left, 675, g.facts_width, 0};
    const double bar_width = W - 3 * kBarLeft;
    g.PositionBar = {kBarLeft, 0, bar_width, kBarHeight};
    g.imgSplitter_left = 0;
    g.imgSplitter2_left = bar_width - 140;
    g.lblSelected_left = kMarkerWidth;
    g.lblSelected_width = g.imgSplitter2_left - g.lblSelected_left;
}

void PlacePanels(const LayoutInput& in, LayoutGeometry& g) {
    // At the minimum width of 9600 the strip is 9140 wide, so three panels get about 2971.7 each
    // and two get 4495.
    const double P = in.hide_selected ? g.facts_width / 2 - 75 : g.facts_width / 3 - 75;
    g.panel_width = P;
    g.preview_visible = !in.hide_selected;
    // The panel row starts at 1020 + 300 + 30 = 1350, the picture row at 1350 + 1275 + 30 = 2655.
    const double T1 = kFactsTop + kFactsHeight + 30;
    const double T2 = T1 + kPanelHeight + 30;
    const double first = kPanelLeft, second = first + P + 120, third = second + P + 120;
    g.pnlPreview = {first, T1, P, kPanelHeight};
    g.pnlStart = {second, T1, P, kPanelHeight};
    g.pnlEnd = {third, T1, P, kPanelHeight};
    // The zero heights are filled in by PlaceFromBottom.
    g.picPreview = {first, T2, P, 0};
    g.imgPreviewStart = {second, T2, P, 0};
    g.imgPreviewStop = {third, T2, P, 0};
    if (in.hide_selected) {
        // Start and end take the first two slots.
        g.pnlEnd.left = g.imgPreviewStop.left = second;
        g.pnlStart.left = g.imgPreviewStart.left = first;
    }
    g.Command2_left = P - kCommand2Width - 60;
    g.ctrlSlider_width = P - kSliderLeft - 60;
    g.step_buttons_left = P - 255;
}

void PlaceFacts(const LayoutInput& in, LayoutGeometry& g) {
    const double F = g.facts_width;
    g.lblFrameCount_left = F - in.frame_count_width;
    g.Label8_left = g.lblFrameCount_left - in.label8_width - 30;
    g.lblStreams_left = F / 2 + 480;
    g.lblStreamsValue_left = g.lblStreams_left + in.streams_width + 30;
    g.lblVideoStreamValue_left = F / 2 - 480 - in.video_value_width;
    g.lblVideoStream_left = g.lblVideoStreamValue_left - in.video_caption_width - 30;
}

void PlaceFromBottom(LayoutGeometry& g) {
    // At height 7200 this is 5970: the pictures get 5970 - 2655 = 3315, and the position bar
    // starts at 6090.
    const double B = g.window_height - kBarHeight - 945;
    const double picture_height = B - g.picPreview.top;
    for (TwipsRect* picture : {&g.picPreview, &g.imgPreviewStart, &g.imgPreviewStop})
        picture->height = picture_height;
    g.QvTick1 = {g.PositionBar.left, B, g.PositionBar.width - 45, kTickHeight};
    g.PositionBar.top = B + kTickHeight;
}

void PlaceToolCaption(const LayoutInput& in, LayoutGeometry& g) {
    g.picToolCaption = {in.toolbar_width - kToolCaptionWidth, 0, kToolCaptionWidth,
                        in.toolbar_height};
    g.lblCounter = {0, in.toolbar_height / 2 - 150, kToolCaptionWidth, 195};
}

}  // namespace

LayoutGeometry ComputeLayout(const LayoutInput& in) {
    LayoutGeometry g;
    // A window that could not be enlarged is still laid out for the minimum size.
    g.window_width = std::max(in.window_width, kMinWindowWidth);
    g.window_height = std::max(in.window_height, kMinWindowHeight);
    PlaceAcross(g);
    PlacePanels(in, g);
    PlaceFacts(in, g);
    PlaceFromBottom(g);
    PlaceToolCaption(in, g);
    return g;
}
