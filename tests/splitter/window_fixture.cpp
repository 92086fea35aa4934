#include "window_fixture.h"

#include <QImage>

#include "source/open_movie.h"
#include "source/time_text.h"

void SplitterWindowTest::SetUpTestSuite() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "splitter_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

void SplitterWindowTest::SetUp() {
    window = std::make_unique<frmSplitter>(&prompts);
    window->sTempDirectory = temp.path() + "/";
    window->tmrTimer->stop();  // tests run the refresh tick themselves
    window->show();
}

void SplitterWindowTest::Open(TestMovie movie) {
    OpenPath(QString::fromStdString(TestMoviePath(movie)));
}

void SplitterWindowTest::OpenPath(const QString& path) {
    prompts.open_answers.push_back(path);
    OpenMovie(*window);
}

int SplitterWindowTest::ShownFrame(const QLabel* picture) {
    QImage image = picture->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
    if (image.isNull()) return -1;
    return FrameIndexInPicture(image.constBits(), image.width(), image.height(),
                               static_cast<int>(image.bytesPerLine()));
}

void SplitterWindowTest::ExpectSelection(int start, int end) {
    frmSplitter& f = *window;
    EXPECT_EQ(f.lStartFrame, start);
    EXPECT_EQ(f.lEndFrame, end);
    EXPECT_EQ(LabelNumber(f.lblStartFrameValue->text()), start);
    EXPECT_EQ(LabelNumber(f.lblStopFrameValue->text()), end);
    EXPECT_EQ(f.ctrlSlider->SelStart(), start);
    EXPECT_EQ(f.ctrlSlider->SelLength(), end - start);
}
