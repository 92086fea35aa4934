// The layout pass: its arithmetic against the known numbers, and the real window following
// resizes and the Hide/Show Selected Panel command.
#include <QAction>
#include <QApplication>

#include "shell/layout_geometry.h"
#include "shell/layout_pass.h"
#include "window_fixture.h"

namespace {

// 9140 is the window's 9600 less 460. A third of it is 3046.67, and less 75 that leaves about
// 2971.67 twips for each panel.
constexpr double kThird = 9140.0 / 3 - 75;  // P with all three panels at 9600 wide

// The text widths are fixed numbers instead of measured ones, so the expected positions do not
// depend on the fonts of the machine. All values are in twips.
LayoutInput At(double width, double height, bool hide) {
    LayoutInput in;
    in.window_width = width;
    in.window_height = height;
    in.hide_selected = hide;
    in.toolbar_width = width;
    in.toolbar_height = 540;
    in.label8_width = 900;
    in.streams_width = 1000;
    in.video_value_width = 450;
    in.video_caption_width = 1050;
    return in;
}

// With the selected panel hidden two panels share the width: 9140 / 2 - 75 = 4495. The start panel
// then moves to 135, the preview's place, and the end panel follows at 135 + 4495 + 120 = 4750.
// The hidden preview keeps its left value, so only preview_visible tells the cases apart for it.
TEST(LayoutGeometryTest, KnownNumbersAtTheDesignSize) {
    struct Case {
        bool hide;
        double panel, preview_left, start_left, end_left;
        bool preview_visible;
    } cases[] = {
        {false, kThird, 135, 135 + kThird + 120, 135 + 2 * (kThird + 120), true},
        {true, 4495, 135, 135, 4750, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hide ? "panel hidden" : "panel shown");
        LayoutGeometry g = ComputeLayout(At(9600, 7200, c.hide));
        EXPECT_DOUBLE_EQ(g.facts_width, 9140);
        EXPECT_DOUBLE_EQ(g.panel_width, c.panel);
        EXPECT_EQ(g.preview_visible, c.preview_visible);
        EXPECT_DOUBLE_EQ(g.pnlPreview.left, c.preview_left);
        EXPECT_DOUBLE_EQ(g.pnlStart.left, c.start_left);
        EXPECT_DOUBLE_EQ(g.imgPreviewStart.left, c.start_left);
        EXPECT_DOUBLE_EQ(g.pnlEnd.left, c.end_left);
        EXPECT_DOUBLE_EQ(g.imgPreviewStop.left, c.end_left);
        for (const TwipsRect& panel : {g.pnlPreview, g.pnlStart, g.pnlEnd}) {
            EXPECT_DOUBLE_EQ(panel.top, 1350);
            EXPECT_DOUBLE_EQ(panel.width, c.panel);
        }
        // The height is what the window leaves: 7200 - 285 - 945 - 2655 = 3315. The pictures
        // therefore end at 5970, where the tick marks begin, and the position bar comes 120 lower
        // at 6090.
        for (const TwipsRect& picture : {g.picPreview, g.imgPreviewStart, g.imgPreviewStop}) {
            EXPECT_DOUBLE_EQ(picture.top, 2655);
            EXPECT_DOUBLE_EQ(picture.height, 3315);
        }
        EXPECT_DOUBLE_EQ(g.QvTick1.top, 5970);
        EXPECT_DOUBLE_EQ(g.QvTick1.width, 9150);
        EXPECT_DOUBLE_EQ(g.PositionBar.top, 6090);
        EXPECT_DOUBLE_EQ(g.PositionBar.width, 9195);
        EXPECT_DOUBLE_EQ(g.imgSplitter2_left, 9055);
        EXPECT_DOUBLE_EQ(g.lblSelected_left, 90);
        EXPECT_DOUBLE_EQ(g.lblSelected_width, 9055 - 90);
        EXPECT_DOUBLE_EQ(g.Command2_left, c.panel - 795 - 60);
        EXPECT_DOUBLE_EQ(g.ctrlSlider_width, c.panel - 105);
        EXPECT_DOUBLE_EQ(g.step_buttons_left, c.panel - 255);
    }
}

// The outer facts hang on the right edge and the stream facts on the centre. At 9600 wide F is
// 9140, so the frame count is at 8330 and its caption at 7400, while the streams caption starts at
// 5050 and the video value at 3640. The second width shows that they move with the window.
TEST(LayoutGeometryTest, FactsKeepTheirPlacesAroundCentreAndEnd) {
    for (double width : {9600.0, 12000.0}) {
        LayoutGeometry g = ComputeLayout(At(width, 7200, false));
        const double F = width - 460;
        EXPECT_DOUBLE_EQ(g.lblFrameCount_left, F - 810);
        EXPECT_DOUBLE_EQ(g.Label8_left, F - 810 - 900 - 30);
        EXPECT_DOUBLE_EQ(g.lblStreams_left, F / 2 + 480);
        EXPECT_DOUBLE_EQ(g.lblStreamsValue_left, F / 2 + 480 + 1000 + 30);
        EXPECT_DOUBLE_EQ(g.lblVideoStreamValue_left, F / 2 - 480 - 450);
        EXPECT_DOUBLE_EQ(g.lblVideoStream_left, F / 2 - 480 - 450 - 1050 - 30);
        EXPECT_DOUBLE_EQ(g.picToolCaption.left, width - 1335);
        EXPECT_DOUBLE_EQ(g.lblCounter.top, 540 / 2 - 150);
    }
}

TEST(LayoutGeometryTest, WideningWidensThePicturesEquallyAndSmallSizesAreRaised) {
    LayoutGeometry wide = ComputeLayout(At(12600, 9000, false));
    EXPECT_DOUBLE_EQ(wide.panel_width, (12600 - 460) / 3.0 - 75);
    EXPECT_DOUBLE_EQ(wide.picPreview.height, 9000 - 285 - 945 - 2655);
    // Equal distances between the left edges mean that the extra width is shared by the three
    // pictures and the gaps stay the same.
    EXPECT_DOUBLE_EQ(wide.imgPreviewStop.left - wide.imgPreviewStart.left,
                     wide.imgPreviewStart.left - wide.picPreview.left);

    // Sizes under 9600 by 7200 are raised before anything is placed, so the bar lands at 6090 as
    // in the design size.
    LayoutGeometry small = ComputeLayout(At(4000, 3000, false));
    EXPECT_DOUBLE_EQ(small.window_width, 9600);
    EXPECT_DOUBLE_EQ(small.window_height, 7200);
    EXPECT_DOUBLE_EQ(small.PositionBar.top, 6090);
}

using LayoutWindowTest = SplitterWindowTest;

// Pixels of a control inside the client widget, against the twips of the geometry.
int Px(double twips) { return static_cast<int>(std::lround(twips / 15)); }

TEST_F(LayoutWindowTest, ResizeBelowTheMinimumSnapsBackAndControlsFollow) {
    frmSplitter& f = *window;
    f.resize(300, 200);
    QApplication::processEvents();
    // 640 by 480 pixels is the same minimum as 9600 by 7200 twips. It applies to the window with
    // its frame, not to the client area.
    EXPECT_GE(f.frameGeometry().width(), 640);
    EXPECT_GE(f.frameGeometry().height(), 480);

    f.resize(900, 700);
    QApplication::processEvents();
    // The layout works from the outer size, so the frame is measured after the resize instead of
    // trusting the 900 by 700 asked for, which excludes it.
    const double W = f.frameGeometry().width() * 15.0, H = f.frameGeometry().height() * 15.0;
    EXPECT_EQ(f.picFPS->width(), Px(W - 460));
    EXPECT_EQ(f.PositionBar->width(), Px(W - 405));
    EXPECT_DOUBLE_EQ(f.PositionBarWidth, W - 405);
    const QPoint bar = f.PositionBar->mapTo(&f, QPoint(0, 0));
    const QPoint below_menu = f.Toolbar1->mapTo(&f, QPoint(0, 0));
    // Measuring from the toolbar takes the menu's height out of the comparison, since that depends
    // on the style.
    EXPECT_EQ(bar.y() - below_menu.y(), Px(H - 285 - 945 + 120));
    const int picture_width = f.picPreview->width();
    EXPECT_EQ(f.imgPreviewStart->width(), picture_width);
    EXPECT_EQ(f.imgPreviewStop->width(), picture_width);
    // One pixel of slack covers the rounding from twips.
    EXPECT_NEAR(picture_width, (W - 460) / 3 / 15 - 5, 1);
    // The counter box sits at the toolbar's right end.
    EXPECT_EQ(f.picToolCaption->geometry().right(), f.Toolbar1->width() - 1);
}

TEST_F(LayoutWindowTest, HideAndShowReturnEveryControlAndKeepTheSelection) {
    Open(TestMovie::Avi);
    Select(5, 20);
    frmSplitter& f = *window;
    // The places are taken before hiding, so the second toggle can be checked to bring back
    // exactly these rectangles.
    const QRect start = f.pnlStart->geometry(), end = f.pnlEnd->geometry();
    const QRect start_picture = f.imgPreviewStart->geometry();

    f.mnuHideSelected->trigger();
    EXPECT_TRUE(f.bHideSelected);
    EXPECT_EQ(ActionCaption(f.mnuHideSelected), "Show Selected Panel");
    EXPECT_EQ(f.ToolButton("ShowHide")->toolTip(), "Show Selected Panel");
    EXPECT_TRUE(f.pnlPreview->isHidden());
    EXPECT_TRUE(f.picPreview->isHidden());
    EXPECT_EQ(f.pnlStart->x(), Px(135));
    EXPECT_GT(f.imgPreviewStart->width(), start_picture.width());
    ExpectSelection(5, 20);

    // The menu hid the panel and the toolbar button shows it again: both work on the same state,
    // and the caption and tooltip name the next action.
    f.ToolButton("ShowHide")->trigger();
    EXPECT_FALSE(f.bHideSelected);
    EXPECT_EQ(f.ToolButton("ShowHide")->toolTip(), "Hide Selected Panel");
    EXPECT_FALSE(f.pnlPreview->isHidden());
    EXPECT_EQ(f.pnlStart->geometry(), start);
    EXPECT_EQ(f.pnlEnd->geometry(), end);
    EXPECT_EQ(f.imgPreviewStart->geometry(), start_picture);
    ExpectSelection(5, 20);
    // The pictures changed size twice, so they must still show the selection's own frames
    // afterwards.
    EXPECT_EQ(ShownFrame(f.imgPreviewStart), 5);
    EXPECT_EQ(ShownFrame(f.imgPreviewStop), 20);
}

}  // namespace
