// The header writer's window: its controls and places, and its commands on real movies.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "frm_header_writer.h"
#include "twips.h"
#include "window_fixture.h"

namespace hedrix {
namespace {

// Checks the window itself: its texts and enabled state before a file is chosen, its geometry in
// pixels worked out from twips, and its state after one real movie is opened. The fixture builds a
// new window for each test, so the first three see it untouched. Only the last one sends a click
// through the scripted dialog, and it needs GStreamer to make the movie.
TEST_F(HedrixWindowTest, StartsWithCaptionsAndChangeDisabled) {
    EXPECT_EQ(form_.windowTitle(), QStringLiteral("AVI Header-Writer"));
    const std::pair<QWidget*, const char*> captions[] = {
        {form_.Label5, "File Name:"},
        {form_.Label1, "Video Format FOURCC Code"},
        {form_.Label2, "Video Codec Handler FOURCC Code"},
        {form_.Label3, "Current FOURCC Code"},
        {form_.Label4, "New FOURCC Code"},
        {form_.Option2[0], "Microsoft MPEG-4 V3"},
        {form_.Option2[1], "DivX ;-) V3 Low"},
        {form_.Option2[2], "Angel Potion V1"},
        {form_.Command2, "Open"},
        {form_.Command4, "Change"},
        {form_.Command5, "Exit"},
    };
    for (const auto& [control, caption] : captions) {
        // Labels, push buttons and radio buttons share no base class with a text() method, but
        // each declares a "text" property, so the lookup by name lets one loop read them all.
        const QString text = control->property("text").toString();
        EXPECT_EQ(text, QString::fromLatin1(caption));
    }
    for (QLabel* box : {form_.lblFileName, form_.lblFourC[0], form_.lblFourC[1], form_.lblExp}) {
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    }
    EXPECT_FALSE(form_.Command4->isEnabled());
    EXPECT_EQ(OptionsEnabled(), (std::vector<bool>{false, false, false}));
}

TEST_F(HedrixWindowTest, ControlsSitAtTheirPlacesInTwips) {
    const struct {
        QWidget* control;
        int left_twips;
        int top_twips;
    } places[] = {
        {form_.Label5, 180, 105},     {form_.lblFileName, 1080, 105},
        {form_.Label1, 2370, 705},    {form_.lblFourC[0], 4560, 645},
        {form_.Label2, 1785, 1005},   {form_.lblFourC[1], 4560, 960},
        {form_.Label3, 180, 1320},    {form_.lblExp, 180, 1755},
        {form_.Label4, 3330, 1320},   {form_.Option2[0], 3315, 1710},
        {form_.Label6[0], 0, 435},    {form_.Label6[1], 0, 2745},
        {form_.Label6[2], 0, 1575},   {form_.Command2, 195, 2910},
        {form_.Command4, 2085, 2910}, {form_.Command5, 3825, 2910},
    };
    const QRect client(QPoint(0, 0), form_.size());
    for (const auto& p : places) {
        SCOPED_TRACE(p.control->objectName().toStdString());
        // One pixel is 15 twips, so Label5 at 180, 105 belongs at pixel 12, 7. Every value in the
        // table is a multiple of 15, so the division drops nothing.
        EXPECT_EQ(p.control->pos(), QPoint(p.left_twips / 15, p.top_twips / 15));
        EXPECT_TRUE(client.contains(p.control->geometry()));
    }
    // The options run downwards, one under the other, above the lower separator.
    EXPECT_EQ(form_.Option2[1]->x(), form_.Option2[0]->x());
    // QRect::bottom() is top + height - 1, the last row a control covers, so the next option may
    // begin on that row at the earliest.
    EXPECT_GE(form_.Option2[1]->y(), form_.Option2[0]->geometry().bottom());
    EXPECT_GE(form_.Option2[2]->y(), form_.Option2[1]->geometry().bottom());
    EXPECT_LE(form_.Option2[2]->geometry().bottom(), form_.Label6[1]->y());
    // Separators run across the window.
    for (QLabel* line : form_.Label6) EXPECT_EQ(line->width(), form_.width());
}

TEST_F(HedrixWindowTest, FixedSizeCentredWithoutMinimiseOrMaximise) {
    // 5475 / 15 by 3390 / 15 is 365 x 226 pixels, the size used in the centring examples below.
    EXPECT_EQ(form_.size(), QSize(5475 / 15, 3390 / 15));
    EXPECT_EQ(form_.minimumSize(), form_.maximumSize());
    EXPECT_FALSE(form_.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form_.windowFlags() & Qt::WindowMaximizeButtonHint);
    ASSERT_NE(form_.screen(), nullptr);
    // pos() and frameGeometry() both count the window frame, so the position is compared with a
    // size measured the same way.
    EXPECT_EQ(form_.pos(),
              CentredTopLeft(form_.screen()->geometry(), form_.frameGeometry().size()));
    // Each half is rounded down before subtracting: 1024 / 2 - 365 / 2 is 512 - 182 = 330, while
    // (1024 - 365) / 2 would give 329. Keep that order or the window moves by a pixel.
    EXPECT_EQ(CentredTopLeft(QRect(0, 0, 1024, 768), QSize(365, 226)),
              QPoint(512 - 182, 384 - 113));
    // A screen that does not start at 0 adds its own origin: 1920 + 400 - 182 = 2138 across, and
    // 300 - 113 = 187 down.
    EXPECT_EQ(CentredTopLeft(QRect(1920, 0, 800, 600), QSize(365, 226)), QPoint(1920 + 218, 187));
}

TEST_F(HedrixWindowTest, OpenShowsTheCodesOfARealMovie) {
    const QString movie = folder_.CopyMovie("movie.avi");
    ASSERT_FALSE(movie.isEmpty()) << "gst-launch-1.0 could not make the test movie";
    Open(movie);

    ASSERT_EQ(prompts_.filters.size(), 1u);
    EXPECT_EQ(prompts_.filters[0], QStringLiteral("AVI Movies(*.avi)"));
    EXPECT_EQ(form_.lblFileName->text(), movie);
    EXPECT_EQ(form_.lblFourC[0]->text(), QStringLiteral("MP43"));
    EXPECT_EQ(form_.lblFourC[1]->text(), QStringLiteral("MP43"));
    EXPECT_EQ(form_.lblExp->text(), QStringLiteral("Microsoft MPEG-4 V3"));
    // Option 0 is off because the movie already carries that code; the other two are real changes.
    EXPECT_EQ(OptionsEnabled(), (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(form_.Command4->isEnabled());
    EXPECT_TRUE(prompts_.messages.empty());
}

}  // namespace
}  // namespace hedrix
