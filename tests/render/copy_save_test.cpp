// Saving with Direct stream copy through the window: the codec dialog offers the copy where the
// render graph can make it and says how the range splits; the saved file holds the marked
// frames, and the progress bar and the line after the save count those copied and re-encoded. A
// movie whose picture cannot go into AVI has the entry greyed with the render graph's reason.
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "copy_movies.h"
#include "save_fixture.h"
#include "saved_file.h"
#include "source/keyframe_rules.h"
#include "source/open_movie.h"

namespace {

using render_test::FrameRun;
using render_test::ReadSavedFile;

class CopySaveTest : public SaveTest {
protected:
    void OpenCopyMovie(const copy_test::CopyMovie& movie) {
        prompts.open_answers.push_back(QString::fromStdString(copy_test::CopyMoviePath(movie)));
        OpenMovie(*window);
        ASSERT_TRUE(window->bFileLoaded);
    }
};

bool Usable(const QListWidgetItem* item) { return item->flags() & Qt::ItemIsEnabled; }

}  // namespace

// Keyframes at 0, 12, 24, 36 and 48.
TEST_F(CopySaveTest, CopySavesTheMarkedFramesAndCountsThem) {
    OpenCopyMovie(copy_test::kMpeg4);
    const struct {
        int start, end, reencoded, copied;
    } cases[] = {
        {12, 40, 0, 28},  // from a keyframe
        {5, 40, 7, 28},   // from inside a group of pictures
        {11, 40, 1, 28},  // from the frame before a keyframe
        {13, 20, 7, 0},   // no keyframe in the range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
        Select(c.start, c.end);
        QString note;
        prompts.dialog_scripts.push_back([&](frmCodecDialog& d) {
            EXPECT_TRUE(Usable(d.ListVideoCodecs->item(0)));
            EXPECT_EQ(d.ListVideoCodecs->item(0)->text(), "Direct stream copy");
            d.ListVideoCodecs->setCurrentRow(0);
            note = d.lblCopyNote->isVisibleTo(&d) ? d.lblCopyNote->text() : QString();
            d.CmdOK->click();
        });
        // What the progress bar says while the save runs (the save pumps events as it goes).
        QString progress;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QProgressBar* bar = window->ProgressBar1;
            if (bar->isVisible() && bar->isTextVisible()) progress = bar->text();
        });
        watch.start(0);
        const QString target = Target(QStringLiteral("copy-%1.avi").arg(c.start));
        SaveAs(target);
        watch.stop();
        ASSERT_TRUE(prompts.messages.empty()) << prompts.messages[0].text.toStdString();
        EXPECT_EQ(note, CopyPlanText(c.reencoded, c.copied));
        EXPECT_EQ(progress, CopyCountsText(c.copied, c.reencoded));
        EXPECT_FALSE(window->ProgressBar1->isTextVisible());
        EXPECT_EQ(window->lblNet->text(), "Saved: " + CopyCountsText(c.copied, c.reencoded) + ".");
        const auto file = ReadSavedFile(target.toStdString());
        EXPECT_EQ(file.video_codec, "mpeg4");
        EXPECT_EQ(file.frames, FrameRun(c.start, c.end - c.start));
    }
}

// The picture copied, the sound compressed with an ordinary audio compressor.
TEST_F(CopySaveTest, CopiedPictureWithCompressedSound) {
    Open(TestMovie::Avi);  // MS-MPEG-4 v3 and MP3
    Select(10, 40);
    prompts.dialog_scripts.push_back([](frmCodecDialog& d) {
        d.ListVideoCodecs->setCurrentRow(0);
        for (int row = 0; row < d.ListAudioCodecs->count(); ++row) {
            d.ListAudioCodecs->setCurrentRow(row);
            if (d.GetSelectedItemGuid(2).endsWith("\\lamemp3enc")) break;
        }
        ASSERT_EQ(d.GetSelectedItemGuid(1), "copy");
        d.CmdOK->click();
    });
    const QString target = Target("copied-picture.avi");
    SaveAs(target);
    ASSERT_TRUE(prompts.messages.empty()) << prompts.messages[0].text.toStdString();
    EXPECT_TRUE(window->lblNet->text().startsWith("Saved: "));
    const auto file = ReadSavedFile(target.toStdString());
    EXPECT_EQ(file.video_codec, "msmpeg4v3");
    EXPECT_EQ(file.audio_codec, "mp3");
    EXPECT_EQ(file.frames, FrameRun(10, 30));
    EXPECT_NEAR(file.audio_length_s, 30 / 25.0, 1 / 25.0);
}

// The sound copied as it is: with the picture copied too, and without a video codec (the
// picture then uncompressed), where an ordinary audio compressor would be left out.
TEST_F(CopySaveTest, CopiedSoundWithOrWithoutAVideoCodec) {
    Open(TestMovie::Avi);  // MS-MPEG-4 v3 and MP3
    Select(10, 40);
    const struct {
        const char* name;
        bool copy_picture;
        const char* video_codec;
    } cases[] = {{"both", true, "msmpeg4v3"}, {"sound", false, "rawvideo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.dialog_scripts.push_back([&c](frmCodecDialog& d) {
            d.ListVideoCodecs->setCurrentRow(c.copy_picture ? 0 : -1);  // -1: none, as kept
            d.ListAudioCodecs->setCurrentRow(0);
            ASSERT_EQ(d.GetSelectedItemGuid(2), "copy");
            d.CmdOK->click();
        });
        prompts.message_answers = {PromptAnswer::Yes};  // uncompressed, when asked
        const QString target = Target(QStringLiteral("%1.avi").arg(c.name));
        SaveAs(target);
        const auto file = ReadSavedFile(target.toStdString());
        EXPECT_EQ(file.video_codec, c.video_codec);
        EXPECT_EQ(file.audio_codec, "mp3");
        EXPECT_EQ(file.frames, FrameRun(10, 30));
        EXPECT_GT(file.audio_length_s, 1.0);  // where a copy cuts the sound is tested with it
    }
    // Only the save without a video codec asked about saving uncompressed.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.contains("uncompressed"));
}

// An ordinary compressor says nothing of copies.
TEST_F(CopySaveTest, NoCountsWithoutTheCopy) {
    OpenCopyMovie(copy_test::kMpeg4);
    Select(5, 20);
    prompts.dialog_scripts.push_back([](frmCodecDialog& d) {
        d.ListVideoCodecs->setCurrentRow(kNoCompressionRow);
        EXPECT_FALSE(d.lblCopyNote->isVisibleTo(&d));
        d.CmdOK->click();
    });
    SaveAs(Target("plain.avi"));
    EXPECT_FALSE(window->lblNet->text().startsWith("Saved"));
}

TEST_F(CopySaveTest, PictureThatCannotGoIntoAviIsNotOffered) {
    OpenCopyMovie(copy_test::kWebmVp8);
    prompts.dialog_scripts.push_back([](frmCodecDialog& d) {
        const QListWidgetItem* copy = d.ListVideoCodecs->item(0);
        EXPECT_FALSE(Usable(copy));
        EXPECT_TRUE(copy->text().startsWith("Direct stream copy \u2013 "))
            << copy->text().toStdString();
        EXPECT_FALSE(copy->toolTip().isEmpty());
        EXPECT_FALSE(copy->toolTip().contains("in this save"));  // the graph's own reason
        EXPECT_EQ(d.lblCopyNote->text(),
                  "Direct stream copy cannot be used: " + copy->toolTip() + ".");
        d.CmdCancel->click();
    });
    SaveAs(Target("vp8.avi"));
    EXPECT_EQ(prompts.dialogs_shown, 1);
}
