// Keyframes in the window, on a movie with a keyframe every twelfth frame: the badges of the
// three panels, the jumps of the selected frame and the marks on the position bar.
#include "source/keyframes.h"

#include <QAction>
#include <QTest>

#include "copy_movies.h"
#include "shell/command_enabling.h"
#include "source/keyframe_marks.h"
#include "source/keyframe_reader.h"
#include "source/selection_editing.h"
#include "source/time_text.h"
#include "window_fixture.h"

namespace {

using copy_test::CopyMoviePath;
using copy_test::kFrames;  // keyframes 0, 12, 24, 36 and 48 in the MPEG-4 movie

QString MovieOf(const copy_test::CopyMovie& movie) {
    return QString::fromStdString(CopyMoviePath(movie));
}

class KeyframeWindowTest : public SplitterWindowTest {
protected:
    void OpenKeyframeMovie() {
        OpenPath(MovieOf(copy_test::kMpeg4));
        ASSERT_TRUE(window->bFileLoaded);
        window->oKeyframes->WaitForFrames();
    }
    int Selected() const { return window->ctrlSlider->value(); }
};

}  // namespace

TEST_F(KeyframeWindowTest, ReadsTheMoviesKeyframesAfterTheOpen) {
    OpenKeyframeMovie();
    EXPECT_TRUE(window->oKeyframes->Known());
    EXPECT_EQ(window->oKeyframes->Frames(), (std::vector<int64_t>{0, 12, 24, 36, 48}));
}

// Each jump lands on the keyframe and shows its picture; at either end there is none to go to.
TEST_F(KeyframeWindowTest, JumpsFromKeyframeToKeyframe) {
    OpenKeyframeMovie();
    frmSplitter& f = *window;
    f.ctrlSlider->SetValue(5);
    SliderScrolled(f);
    const struct {
        void (*jump)(frmSplitter&);
        int expected;
    } steps[] = {
        {GoToNextKeyframe, 12},    {GoToNextKeyframe, 24},    {GoToPreviousKeyframe, 12},
        {GoToPreviousKeyframe, 0}, {GoToPreviousKeyframe, 0}, {GoToNextKeyframe, 12},
        {GoToNextKeyframe, 24},    {GoToNextKeyframe, 36},    {GoToNextKeyframe, 48},
        {GoToNextKeyframe, 48},
    };
    for (const auto& step : steps) {
        step.jump(f);
        EXPECT_EQ(Selected(), step.expected);
        EXPECT_EQ(LabelNumber(f.lblCurrentFrameValue->text()), step.expected);
        EXPECT_EQ(ShownFrame(f.picPreview), step.expected);
        EXPECT_TRUE(f.lblSelectedKey->isVisibleTo(&f)) << step.expected;
    }
    // The selection is left alone.
    ExpectSelection(0, kFrames);
}

// Ctrl+Right and Ctrl+Left as the user presses them on the window, also with the focus on
// the slider, whose own arrow keys step by a hundredth.
TEST_F(KeyframeWindowTest, KeysJump) {
    OpenKeyframeMovie();
    frmSplitter& f = *window;
    ASSERT_TRUE(f.mnuNextKeyframe->isEnabled());
    f.ctrlSlider->SetValue(30);
    SliderScrolled(f);
    QTest::keyClick(&f, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Selected(), 36);
    f.ctrlSlider->setFocus();
    QTest::keyClick(f.ctrlSlider, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Selected(), 24);
    EXPECT_EQ(ShownFrame(f.picPreview), 24);
}

// While a save or a step-through holds the window, the jumps are off.
TEST_F(KeyframeWindowTest, NoJumpWhileTheCommandsAreOff) {
    OpenKeyframeMovie();
    frmSplitter& f = *window;
    f.ctrlSlider->SetValue(30);
    DisableCommands(f);
    EXPECT_FALSE(f.mnuNextKeyframe->isEnabled());
    GoToNextKeyframe(f);
    EXPECT_EQ(Selected(), 30);
    EnableCommands(f);
    EXPECT_TRUE(f.mnuNextKeyframe->isEnabled());
}

// The badge of each panel says whether that panel's frame is a keyframe.
TEST_F(KeyframeWindowTest, PanelsShowWhetherTheirFrameIsAKeyframe) {
    OpenKeyframeMovie();
    frmSplitter& f = *window;
    const struct {
        int start, end, selected;
    } cases[] = {{12, 30, 12}, {13, 36, 7}, {0, 49, 24}, {11, 48, 47}};
    for (const auto& c : cases) {
        Select(c.start, c.end);
        f.ctrlSlider->SetValue(c.selected);
        SliderScrolled(f);
        const std::string name = std::to_string(c.start) + "-" + std::to_string(c.end);
        EXPECT_EQ(f.lblStartKey->isVisibleTo(&f), c.start % 12 == 0) << name;
        EXPECT_EQ(f.lblEndKey->isVisibleTo(&f), c.end % 12 == 0) << name;
        EXPECT_EQ(f.lblSelectedKey->isVisibleTo(&f), c.selected % 12 == 0) << name;
    }
}

TEST_F(KeyframeWindowTest, PositionBarMarksTheKeyframes) {
    OpenKeyframeMovie();
    frmSplitter& f = *window;
    const int width = f.PositionBar->width();
    EXPECT_EQ(f.picKeyframes->width(), width);
    std::vector<int> expected;
    for (int key : {0, 12, 24, 36, 48}) expected.push_back(qRound(double(width) * key / kFrames));
    EXPECT_EQ(f.picKeyframes->Positions(), expected);
    // A narrower window narrows the bar, and the marks follow it.
    f.resize(f.width() - 200, f.height());
    QApplication::processEvents();
    EXPECT_EQ(f.picKeyframes->width(), f.PositionBar->width());
}

// Also when the first movie's read has not been taken yet: its late result is dropped.
TEST_F(KeyframeWindowTest, ASecondMovieBringsItsOwnKeyframes) {
    for (bool wait_for_first : {true, false}) {
        SCOPED_TRACE(wait_for_first ? "after the first read" : "during the first read");
        OpenPath(MovieOf(copy_test::kMpeg4));
        if (wait_for_first) window->oKeyframes->WaitForFrames();
        OpenPath(MovieOf(copy_test::kMjpeg));  // every frame a keyframe
        EXPECT_EQ(window->oKeyframes->WaitForFrames().size(), size_t(kFrames));
        QApplication::processEvents();  // what the reads sent back
        EXPECT_EQ(window->oKeyframes->Frames().size(), size_t(kFrames));
        window->ctrlSlider->SetValue(0);
        GoToNextKeyframe(*window);
        EXPECT_EQ(Selected(), 1);
    }
}

// A window closed while its movie's keyframes are still being read.
TEST_F(KeyframeWindowTest, ClosingDuringTheReadWaitsForIt) {
    OpenPath(MovieOf(copy_test::kMpeg4));
    window.reset();
}

// With B-frames (x264's I B B P B B P B B P B P), a copy ends on the last I- or P-frame of the
// range: the plan line counts the B-frames after it with the frames re-encoded.
TEST_F(KeyframeWindowTest, PlanLineCountsTheFramesAfterTheCopyWithBFrames) {
    OpenPath(MovieOf(copy_test::kH264BFrames));
    ASSERT_TRUE(window->bFileLoaded);
    window->ctrlSlider->SetSelStart(17);
    window->ctrlSlider->SetSelLength(12);  // to frame 28, a B-frame after the P-frame 27
    EXPECT_EQ(CopyPlanLine(*window),
              "Direct stream copy: 8 frames will be re-encoded (up to the first keyframe and after "
              "the last frame the copy can end on), 4 copied as they are.");
}
