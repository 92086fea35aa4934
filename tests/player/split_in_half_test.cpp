// The half split on a real window: the dialog's captions, the two halves of an odd and an even
// frame count with the middle frame rounded to even, and Cancel.
#include "render/split_in_half.h"

#include <QLocale>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>

#include "render/frm_half.h"
#include "render/user_number.h"
#include "window_fixture.h"

namespace {

class SplitInHalfTest : public SplitterWindowTest {
protected:
    /// An MPEG-4 AVI of `frames` frames at 25 fps, made with ffmpeg in the test's folder.
    QString MovieOfFrames(int frames) {
        const QString path = temp.path() + QStringLiteral("/frames%1.avi").arg(frames);
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v",
                      QString::number(frames), "-c:v", "mpeg4", "-threads", "1", "-y", path});
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0);
        return path;
    }

    struct Answer {
        int option = 0;  ///< -1: leave the choice as it is
        enum { Ok, Cancel, CloseBox } button = Ok;
    };
    /// Clicks "Half" and answers the dialog; the captions it showed.
    QStringList SplitAnswering(Answer answer) {
        QStringList captions;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmHalf*>(QApplication::activeModalWidget());
            if (!dialog) return;
            for (QRadioButton* option : dialog->Option1) captions << option->text();
            captions << dialog->windowTitle();
            if (answer.option >= 0) dialog->Option1[answer.option]->click();
            if (answer.button == Answer::Ok) dialog->Command1->click();
            if (answer.button == Answer::Cancel) dialog->Command2->click();
            if (answer.button == Answer::CloseBox) dialog->close();
        });
        window->ToolButton("Half")->trigger();
        return captions;
    }
};

TEST_F(SplitInHalfTest, OddFrameCountSplitsAtTheRoundedMiddle) {
    OpenPath(MovieOfFrames(101));
    ASSERT_EQ(window->lFrameCount, 101);
    Select(20, 30);
    QStringList captions = SplitAnswering({1, Answer::Ok});
    EXPECT_EQ(captions,
              QStringList({"Start with frame 0 and end with frame 50.5.",
                           "Start with frame 50.5 and end with frame 101.", "Split in half"}));
    ExpectSelection(50, 101);
    SplitAnswering({0, Answer::Ok});
    ExpectSelection(0, 50);
    SplitAnswering({1, Answer::CloseBox});  // the close box counts as OK
    ExpectSelection(50, 101);
    SplitAnswering({0, Answer::Cancel});
    ExpectSelection(50, 101);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SplitInHalfTest, MiddleOf103FramesIs52) {
    OpenPath(MovieOfFrames(103));
    ASSERT_EQ(window->lFrameCount, 103);
    SplitAnswering({1, Answer::Ok});
    ExpectSelection(52, 103);
    SplitAnswering({-1, Answer::Ok});  // the first half is chosen at first
    ExpectSelection(0, 52);
}

TEST(SplitInHalfRulesTest, MiddleFrameRoundsHalvesToEven) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},    {1, 0},    {3, 2},   {100, 50},
                                                 {101, 50}, {103, 52}, {105, 52}};
    for (auto [frames, middle] : cases) EXPECT_EQ(MiddleFrame(frames), middle) << frames;
}

TEST(UserNumberTextTest, WritesTheLocaleDecimalSeparatorWithoutGrouping) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        double value;
        const char* english;
        const char* german;
    };
    const Case cases[] = {{50.5, "50.5", "50,5"},
                          {2, "2", "2"},
                          {0.5, "0.5", "0,5"},
                          {1234567.25, "1234567.25", "1234567,25"},
                          {2.96, "2.96", "2,96"}};
    for (const Case& c : cases) {
        EXPECT_EQ(UserNumberText(c.value, english), QString::fromLatin1(c.english));
        EXPECT_EQ(UserNumberText(c.value, german), QString::fromLatin1(c.german));
    }
}

}  // namespace
