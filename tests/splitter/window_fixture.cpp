/*
 * Builds a real splitter window for a test, keeps its files in the test's own temporary folder,
 * and drives it as a user would. Paths are queued for the scripted open dialog, and selections are
 * typed into the entry boxes before the matching command runs. SetUp has to come first, since
 * opening, selecting and checking a selection work on the window it makes.
 */
#include "window_fixture.h"

#include <QFile>
#include <QImage>
#include <QSettings>

#include "source/open_movie.h"
#include "source/selection_editing.h"
#include "source/time_text.h"

void SplitterWindowTest::SetUpTestSuite() {
    // A process can hold one QApplication, so a suite that finds one keeps it.
    if (qApp) return;
    // QApplication keeps references to argc and argv, so both must outlive this call.
    static int argc = 1;
    static char name[] = "splitter_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

void SplitterWindowTest::SetUp() {
    // The window finds its temporary folder as it is built: under this test's folder, so the
    // snapshot never lands in the real temporary folder.
    const QByteArray tmpdir = qgetenv("TMPDIR"), runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    // Settings of this test alone: opening a movie writes the recent files.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, temp.filePath("config"));
    window = std::make_unique<frmSplitter>(&prompts);
    // A null value means the variable was unset, which is different from empty, so it is unset
    // again.
    tmpdir.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmpdir);
    if (!runtime.isNull()) qputenv("XDG_RUNTIME_DIR", runtime);
    EXPECT_TRUE(window->sTempDirectory.startsWith(temp.path() + "/"));
    window->tmrTimer->stop();  // tests run the refresh tick themselves
    window->show();
}

void SplitterWindowTest::Open(TestMovie movie) {
    OpenPath(QString::fromStdString(TestMoviePath(movie)));
}

void SplitterWindowTest::OpenPath(const QString& path) {
    // Queued before the command runs: with no answer waiting, the dialog returns an empty name.
    prompts.open_answers.push_back(path);
    OpenMovie(*window);
}

int SplitterWindowTest::ShownFrame(const QLabel* picture) {
    QImage image = picture->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
    if (image.isNull()) return -1;
    return FrameIndexInPicture(image.constBits(), image.width(), image.height(),
                               static_cast<int>(image.bytesPerLine()));
}

void SplitterWindowTest::Select(int start, int end) {
    window->txtEnd->setText(QString::number(end));
    SetEnd(*window);
    window->txtStart->setText(QString::number(start));
    SetStart(*window);
}

void SplitterWindowTest::ExpectSelection(int start, int end) {
    frmSplitter& f = *window;
    EXPECT_EQ(f.lStartFrame, start);
    EXPECT_EQ(f.lEndFrame, end);
    EXPECT_EQ(LabelNumber(f.lblStartFrameValue->text()), start);
    EXPECT_EQ(LabelNumber(f.lblStopFrameValue->text()), end);
    EXPECT_EQ(f.ctrlSlider->SelStart(), start);
    // The slider's length leaves out the end: 10 to 20 gives 10, not 11.
    EXPECT_EQ(f.ctrlSlider->SelLength(), end - start);
}
