// The batch window with scripted prompts: movies added through the open prompt, the cut run
// from Start, each file's result in the list, and the refusals before a start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "batch_process.h"
#include "frm_batch.h"
#include "save_fixture.h"
#include "saved_file.h"
#include "test_movies.h"

using render_test::FrameRun;
using render_test::ReadSavedFile;

namespace {

class BatchWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Widgets need an application object, and this runs before the first fixture builds its
        // window. Another suite in the same program may have made one, and Qt allows only one at a
        // time.
        if (qApp) return;
        // QApplication keeps references to argc and argv for as long as it lives, so they are
        // static rather than locals of this function.
        static int argc = 1;
        static char name[] = "batch_window_test";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }

    // Runs the event loop until the window reports the end of the batch.
    void WaitForSummary() {
        QElapsedTimer clock;
        clock.start();
        // The end is seen as the first message to arrive, so the list of messages must be empty
        // when this is called. Events have to be run here because the batch reports its progress
        // through them; after two minutes the wait ends and the assertion fails.
        while (prompts.messages.empty() && clock.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(prompts.messages.empty());
    }

    // The window starts a separate program for its cuts, so it is pointed at the built QvBatch
    // before a test can press Start.
    void SetUp() override { window.sWorkerProgram = QStringLiteral(QVBATCH_PATH); }

    // Members are built in this order and destroyed in reverse, so the prompts exist before the
    // window that is given them and outlast it.
    SavePrompts prompts;
    QTemporaryDir dir;
    frmBatch window{prompts};
};

TEST_F(BatchWindow, CutsEveryListedMovieAndShowsEachResult) {
    // The answers are used in order, one for each click on Add. The second file is not a movie, so
    // the batch has one success and one failure.
    prompts.open_answers = {QString::fromStdString(TestMoviePath(TestMovie::Avi)),
                            QString::fromStdString(TestMoviePath(TestMovie::RandomBytes))};
    window.cmdAdd->click();
    window.cmdAdd->click();
    ASSERT_EQ(window.lstFiles->count(), 2);
    // The two points mix the forms: frame 5 to 1 second, which is frame 25 in a movie of 25 frames
    // a second, so 20 frames are written.
    window.txtStart->setText("5");
    window.txtEnd->setText("1s");
    window.txtOutputDir->setText(dir.path());
    window.cmdStart->click();
    // The click returns while the batch is still going, so Stop can be checked before the event
    // loop is run to the end.
    EXPECT_TRUE(window.cmdStop->isEnabled());
    WaitForSummary();
    EXPECT_EQ(prompts.messages.back().text, "1 of 2 files written.");
    EXPECT_TRUE(window.lstFiles->item(0)->text().contains("written to"));
    EXPECT_TRUE(window.lstFiles->item(1)->text().contains("failed:"));
    EXPECT_TRUE(window.cmdStart->isEnabled());
    const QString movie =
        QFileInfo(QString::fromStdString(TestMoviePath(TestMovie::Avi))).completeBaseName();
    EXPECT_EQ(ReadSavedFile(dir.filePath(movie + "_cut.avi").toStdString()).frames,
              FrameRun(5, 20));
}

// Copy chosen in the window: each movie's line says what was copied, or why it could not be.
TEST_F(BatchWindow, CopyShowsTheCountsOrTheReason) {
    window.AddFile(MjpegAvi());
    window.AddFile(Vp8WebM());
    // The end is exclusive, so 10 selects frames 0 to 9. All are keyframes in the MJPEG movie, and
    // the line reports 10 copied and none re-encoded.
    window.txtEnd->setText("10");
    window.txtOutputDir->setText(dir.path());
    // The entry is looked up by its identifier, which does not depend on its place or wording in
    // the list.
    window.cboVideo->setCurrentIndex(window.cboVideo->findData(QStringLiteral("copy")));
    window.cmdStart->click();
    WaitForSummary();
    EXPECT_EQ(prompts.messages.back().text, "1 of 2 files written.");
    EXPECT_TRUE(window.lstFiles->item(0)->text().endsWith("(10 frames copied, 0 re-encoded)"))
        << window.lstFiles->item(0)->text().toStdString();
    EXPECT_TRUE(window.lstFiles->item(1)->text().contains("failed: "));
    EXPECT_TRUE(window.lstFiles->item(1)->text().contains("AVI"));
}

TEST_F(BatchWindow, RefusesToStartWithoutMoviesOrWithABadRange) {
    window.cmdStart->click();
    // The exact count shows that the refusal gave one message and that no batch was started to add
    // another.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Add the movies to cut first.");
    window.AddFile(QString::fromStdString(TestMoviePath(TestMovie::Avi)));
    // A movie is now listed, so the refusal comes from the range: "1.5" is neither a whole frame
    // nor a time.
    window.txtStart->setText("1.5");
    window.cmdStart->click();
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_TRUE(prompts.messages[1].text.contains("start"));
    EXPECT_TRUE(window.cmdStart->isEnabled());
}

TEST_F(BatchWindow, ListsTheComponentsCompressorsWithTheirWindows) {
    // The first two entries are fixed choices, so more than two means that at least one real
    // compressor was listed.
    ASSERT_GT(window.cboVideo->count(), 2);
    EXPECT_EQ(window.cboVideo->itemText(0), "No compression");
    EXPECT_FALSE(window.cmdVideoAbout->isEnabled());
    for (QComboBox* box : {window.cboVideo, window.cboAudio}) {
        EXPECT_EQ(box->itemText(1), "Direct stream copy");
        EXPECT_EQ(box->itemData(1).toString(), "copy");
    }
    // Stream copy has an identifier like a compressor but no component behind it, so there is no
    // window to open for it.
    window.cboVideo->setCurrentIndex(1);
    EXPECT_FALSE(window.cmdVideoAbout->isEnabled());
    EXPECT_FALSE(window.cmdVideoConfig->isEnabled());
    int msmpeg4 = window.cboVideo->findData(
        QStringLiteral("@device:cm:{33D9A760-90C8-11D0-BD43-00A0C911CE86}\\avenc_msmpeg4"));
    // findData gives -1 for an unknown identifier, and setting that index would clear the
    // selection and confuse the checks that follow.
    ASSERT_GE(msmpeg4, 0);
    window.cboVideo->setCurrentIndex(msmpeg4);
    EXPECT_TRUE(window.cmdVideoAbout->isEnabled());
    EXPECT_TRUE(window.cmdVideoConfig->isEnabled());
}

}  // namespace

// The outputs go beside the first movie until a folder is chosen with Browse; the compressor
// rows line their buttons up.
TEST_F(BatchWindow, OutputFolderFollowsTheFirstMovieUntilChosen) {
    EXPECT_TRUE(window.txtOutputDir->text().isEmpty());
    const QString movie = QString::fromStdString(TestMoviePath(TestMovie::Avi));
    window.AddFile(movie);
    EXPECT_EQ(window.txtOutputDir->text(), QFileInfo(movie).absolutePath());
    // The file need not exist for this: only the folder in its path could change the output
    // folder, and it differs from the first movie's.
    window.AddFile(dir.filePath("other/clip.avi"));  // later movies leave it alone
    EXPECT_EQ(window.txtOutputDir->text(), QFileInfo(movie).absolutePath());

    prompts.folder_answers = {QString()};  // cancelled: nothing changes
    window.cmdBrowse->click();
    EXPECT_EQ(window.txtOutputDir->text(), QFileInfo(movie).absolutePath());
    prompts.folder_answers = {dir.path()};
    window.cmdBrowse->click();
    // Both clicks opened the prompt, and the second was shown the first movie's folder, so the
    // cancelled one had left nothing behind.
    ASSERT_EQ(prompts.shown_folders.size(), 2u);
    EXPECT_EQ(prompts.shown_folders[1], QFileInfo(movie).absolutePath());
    EXPECT_EQ(window.txtOutputDir->text(), dir.path());

    window.resize(700, 500);
    window.show();
    // The layout places the widgets when the window is shown and its events are handled; positions
    // read earlier would not mean anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.cmdVideoAbout->x(), window.cmdAudioAbout->x());
    EXPECT_EQ(window.cmdVideoConfig->x(), window.cmdAudioConfig->x());
    EXPECT_EQ(window.cboVideo->x(), window.txtOutputDir->x());
    EXPECT_EQ(window.cboVideo->width(), window.cboAudio->width());
    EXPECT_EQ(window.cmdBrowse->x(), window.cmdVideoConfig->x());
}
