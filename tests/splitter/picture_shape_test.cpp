// Frames keep their shape in the panels: a wide movie and an anamorphic one (narrow pixels
// stretched to 16:9 on playback) show a square as a square, between black bars.
#include <QProcess>

#include "window_fixture.h"

namespace {

struct Extent {
    QRect rect;  ///< bounding box of the pixels that match
    bool found = false;
};

// The pixels whose grey level lies within [low, high].
Extent Find(const QImage& image, int low, int high) {
    Extent e;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            if (grey < low || grey > high) continue;
            e.rect = e.found ? e.rect.united(QRect(x, y, 1, 1)) : QRect(x, y, 1, 1);
            e.found = true;
        }
    return e;
}

class PictureShapeTest : public SplitterWindowTest {
protected:
    /// A grey 16:9 picture with a white square in the middle, made by ffmpeg: stored at
    /// `stored_width` x 180 pixels whose width is `sar` of their height.
    QString MovieWithSquare(const QString& name, int stored_width, const QString& sar) {
        const QString path = temp.path() + "/" + name;
        const int side = 90;  // the square's height; its width in stored pixels follows the sar
        const int stored_side = qRound(side * stored_width / 320.0);
        const QString filter = QStringLiteral(
                                   "drawbox=x=%1:y=45:w=%2:h=%3:color=white:t=fill,"
                                   "setsar=%4")
                                   .arg((stored_width - stored_side) / 2)
                                   .arg(stored_side)
                                   .arg(side)
                                   .arg(sar);
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i",
                                QStringLiteral("color=c=0x808080:s=%1x180:r=25").arg(stored_width),
                                "-vf", filter, "-frames:v", "10", "-c:v", "mpeg4", "-q:v", "2",
                                "-threads", "1", "-y", path});
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return path;
    }

    // The panel as it is painted: bars, picture and square measured on its pixels.
    void ExpectSquareBetweenBars(QLabel* panel) {
        const QImage shown = panel->grab().toImage();
        const QRect inside = panel->contentsRect();
        const QImage content = shown.copy(inside);
        const Extent picture = Find(content, 40, 255);
        const Extent square = Find(content, 200, 255);
        ASSERT_TRUE(picture.found && square.found);
        // Full width, black above and below: a 16:9 picture in a taller panel.
        EXPECT_LE(picture.rect.left(), 1);
        EXPECT_GE(picture.rect.right(), content.width() - 2);
        EXPECT_GT(picture.rect.top(), 10);
        EXPECT_LT(picture.rect.bottom(), content.height() - 10);
        EXPECT_NEAR(double(picture.rect.width()) / picture.rect.height(), 16.0 / 9, 0.05);
        EXPECT_EQ(qGray(content.pixel(content.width() / 2, 2)), 0);
        EXPECT_NEAR(square.rect.width(), square.rect.height(), 2)
            << square.rect.width() << " x " << square.rect.height();
        EXPECT_NEAR(square.rect.height(), picture.rect.height() / 2.0, 2);
    }
};

}  // namespace

TEST_F(PictureShapeTest, WideAndAnamorphicPicturesKeepTheirShape) {
    const struct {
        const char* name;
        int stored_width;
        const char* sar;
    } cases[] = {
        {"wide.avi", 320, "1"},
        {"anamorphic.mp4", 240, "4/3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        OpenPath(MovieWithSquare(c.name, c.stored_width, c.sar));
        frmSplitter& f = *window;
        ASSERT_TRUE(f.bFileLoaded);
        EXPECT_NEAR(f.dPictureAspect, 16.0 / 9, 0.01);
        // The grab is the picture alone, in its shape, as wide as the panel.
        const QSizeF grabbed = f.picPreview->pixmap().deviceIndependentSize();
        EXPECT_NEAR(grabbed.width() / grabbed.height(), 16.0 / 9, 0.02);
        EXPECT_EQ(qRound(grabbed.width()), f.picPreview->contentsRect().width());
        for (QLabel* panel : {f.picPreview, f.imgPreviewStart, f.imgPreviewStop})
            ExpectSquareBetweenBars(panel);
    }
}

// Hiding the Selected panel makes the other two wider: the pictures are grabbed again at the
// new size and still keep their shape.
TEST_F(PictureShapeTest, LargerPanelsGrabLargerPictures) {
    OpenPath(MovieWithSquare("wide.avi", 320, "1"));
    frmSplitter& f = *window;
    const int before = f.imgPreviewStart->pixmap().width();
    f.mnuHideSelected->trigger();
    EXPECT_GT(f.imgPreviewStart->pixmap().width(), before);
    ExpectSquareBetweenBars(f.imgPreviewStart);
    ExpectSquareBetweenBars(f.imgPreviewStop);
}
