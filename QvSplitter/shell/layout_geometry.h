// The main window's geometry as pure arithmetic: the outer window size in, every placed
// control's position and size out, all in twips (1/1440 inch; 15 twips to a pixel).
#pragma once

/// A control's place in its container, in twips.
struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipsRect&) const = default;
};

/// What the geometry depends on: the window's outer size, the panel arrangement and the
/// sizes the controls give themselves (the toolbar's, and the labels that fit their text).
struct LayoutInput {
    double window_width = 0, window_height = 0;
    bool hide_selected = false;
    double toolbar_width = 0, toolbar_height = 0;
    double frame_count_width = 810;  // lblFrameCount
    double label8_width = 0;         // "Frame Count:"
    double streams_width = 0;        // "Total Streams:"
    double video_value_width = 0;    // lblVideoStreamValue
    double video_caption_width = 0;  // "Video Streams:"
};

/// Every position the layout pass sets. Tops count from the top of the window's client area
/// below the menu bar, toolbar included; positions inside a container are relative to it.
struct LayoutGeometry {
    double window_width = 0, window_height = 0;  // after the minimum size
    double facts_width = 0;                      // F, the facts strip's width
    double panel_width = 0;                      // P
    bool preview_visible = true;
    TwipsRect lblNet, picFPS, ProgressBar1;
    TwipsRect pnlPreview, pnlStart, pnlEnd;
    TwipsRect picPreview, imgPreviewStart, imgPreviewStop;
    TwipsRect QvTick1, PositionBar;
    // Range markers inside the position bar (left and width; their tops do not change).
    double imgSplitter_left = 0, imgSplitter2_left = 0;
    double lblSelected_left = 0, lblSelected_width = 0;
    // Inside the panels.
    double Command2_left = 0, ctrlSlider_width = 0, step_buttons_left = 0;
    // Inside the facts strip.
    double lblFrameCount_left = 0, Label8_left = 0, lblStreams_left = 0;
    double lblStreamsValue_left = 0, lblVideoStreamValue_left = 0, lblVideoStream_left = 0;
    // Inside the toolbar.
    TwipsRect picToolCaption, lblCounter;
};

/// The smallest outer size of the main window.
constexpr double kMinWindowWidth = 9600;
constexpr double kMinWindowHeight = 7200;

/// Design values the pass keeps.
constexpr double kPanelLeft = 135;
constexpr double kPanelHeight = 1275;
constexpr double kFactsTop = 1020;
constexpr double kFactsHeight = 300;
constexpr double kBarLeft = 135;
constexpr double kBarHeight = 285;
constexpr double kTickHeight = 120;
constexpr double kMarkerWidth = 90;
constexpr double kCommand2Width = 795;
constexpr double kSliderLeft = 45;
constexpr double kToolCaptionWidth = 1335;

/// The geometry for one window size; sizes below the minimum are raised to it first.
LayoutGeometry ComputeLayout(const LayoutInput& in);
