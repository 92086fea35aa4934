// Tests of the QvTick control on the offscreen platform: ticks, clicks, tooltips and drawing.
#include "tickbar/qv_tick.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <cmath>
#include <vector>

namespace {

QString FrameTip(int number) {
    return QStringLiteral("Frame (%1) - Left click to set start, right to set end").arg(number);
}

// The tick bar as the main window lays it out: 8910 x 120 twips.
class QvTickTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "tickbar_test";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }

    void SetUp() override {
        bar_.resize(8910 / 15, 120 / 15);
        bar_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar_));
    }

    // A pixel point in the middle of tick `index`.
    QPoint TickCentre(int index) const {
        const QRect twips = bar_.TickRectTwips(index);
        return {static_cast<int>(std::lround((twips.left() + twips.width() / 2.0) / 15)),
                static_cast<int>(std::lround((twips.top() + twips.height() / 2.0) / 15))};
    }

    QvTick bar_;
};

TEST_F(QvTickTest, CreatesTicksWithTheirLabels) {
    struct Case {
        int32_t frames, count, space, first_label, last_label;
    };
    for (const Case c :
         {Case{100, 100, 89, 2, 101}, Case{1000, 119, 75, 16, 960}, Case{149, 119, 75, 2, 120}}) {
        int32_t tick_count = c.frames;
        bar_.CreateTicks(tick_count);
        EXPECT_EQ(tick_count, c.count);
        EXPECT_EQ(bar_.HighestTickIndex(), c.count);
        EXPECT_EQ(bar_.TickSpace, c.space);
        EXPECT_TRUE(bar_.IsTickVisible(0));
        EXPECT_EQ(bar_.TickToolTip(0), FrameTip(1));
        EXPECT_EQ(bar_.TickToolTip(1), FrameTip(c.first_label));
        EXPECT_EQ(bar_.TickToolTip(c.count), FrameTip(c.last_label));
        // Tick i ends at i x TickSpace and takes the control's height.
        EXPECT_EQ(bar_.TickRectTwips(c.count), QRect(c.count * c.space - 60, 0, 60, 120));
        EXPECT_TRUE(bar_.IsTickVisible(c.count));
    }
    // CreateTicks leaves element 0 where it stood.
    EXPECT_EQ(bar_.TickRectTwips(0).left(), 90);
}

TEST_F(QvTickTest, ClearsTicksAndKeepsSpacingWithoutFrames) {
    int32_t tick_count = 100;
    bar_.CreateTicks(tick_count);
    bar_.ClearTicks();
    EXPECT_EQ(bar_.HighestTickIndex(), 0);
    EXPECT_FALSE(bar_.IsTickVisible(0));

    tick_count = 0;
    bar_.CreateTicks(tick_count);
    EXPECT_EQ(tick_count, 0);
    EXPECT_EQ(bar_.TickSpace, 89);
    EXPECT_EQ(bar_.HighestTickIndex(), 0);
    EXPECT_TRUE(bar_.IsTickVisible(0));
}

TEST_F(QvTickTest, ResizeSpreadsTicksOverTheNewWidth) {
    int32_t tick_count = 100;
    bar_.CreateTicks(tick_count);
    bar_.resize(4500 / 15, 240 / 15);
    EXPECT_EQ(bar_.TickSpace, 45);
    EXPECT_EQ(bar_.TickRectTwips(0), QRect(0, 0, 60, 240));
    EXPECT_EQ(bar_.TickRectTwips(100), QRect(4440, 0, 60, 240));
    EXPECT_EQ(bar_.TickToolTip(100), FrameTip(101));
}

// The window makes the ticks while the bar is hidden and shows it afterwards; showing it
// delivers a resize for the size it already has, which must not move element 0.
TEST_F(QvTickTest, ShowingTheBarIsNoResize) {
    QWidget window;
    auto* bar = new QvTick(&window);
    bar->setGeometry(9, 0, 8910 / 15, 120 / 15);
    bar->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int32_t tick_count = 100;
    bar->CreateTicks(tick_count);
    bar->show();
    QApplication::processEvents();
    EXPECT_EQ(bar->TickRectTwips(0).left(), 90);
    EXPECT_EQ(bar->TickSpace, 89);

    bar->resize(4500 / 15, 120 / 15);
    EXPECT_EQ(bar->TickRectTwips(0).left(), 0);
    EXPECT_EQ(bar->TickSpace, 45);

    // Resized while hidden: the size differs from the one the ticks were spread for.
    bar->hide();
    bar->resize(9000 / 15, 120 / 15);
    bar->show();
    QApplication::processEvents();
    EXPECT_EQ(bar->TickSpace, 90);
}

TEST_F(QvTickTest, ReleaseOnATickReportsButtonIndexAndLeftEdge) {
    int32_t tick_count = 100;
    bar_.CreateTicks(tick_count);
    QSignalSpy spy(&bar_, &QvTick::TickClick);
    struct Case {
        Qt::MouseButton button;
        int16_t code;
        int16_t index;
    };
    for (const Case c : {Case{Qt::LeftButton, 1, 1}, Case{Qt::RightButton, 2, 50},
                         Case{Qt::MiddleButton, 4, 100}}) {
        spy.clear();
        QTest::mouseClick(&bar_, c.button, Qt::NoModifier, TickCentre(c.index));
        ASSERT_EQ(spy.count(), 1) << "tick " << c.index;
        const QList<QVariant> args = spy.takeFirst();
        EXPECT_EQ(args.at(0).value<int16_t>(), c.code);
        EXPECT_EQ(args.at(1).value<int16_t>(), c.index);
        EXPECT_FLOAT_EQ(args.at(2).value<float>(),
                        static_cast<float>(bar_.TickRectTwips(c.index).left()));
    }
    EXPECT_FLOAT_EQ(static_cast<float>(bar_.TickRectTwips(50).left()), 50 * 89 - 60);

    // Between tick 10 (830..890 twips) and tick 11 (919..979) there is no tick.
    QTest::mouseClick(&bar_, Qt::LeftButton, Qt::NoModifier, QPoint(60, 4));
    EXPECT_EQ(spy.count(), 0);

    // Element 0 lies under tick 2 until a resize moves it to 0; the tick on top takes the click.
    QTest::mouseClick(&bar_, Qt::RightButton, Qt::NoModifier, QPoint(8, 4));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(1).value<int16_t>(), 2);
    bar_.ResizeTicks();
    QTest::mouseClick(&bar_, Qt::RightButton, Qt::NoModifier, QPoint(0, 4));
    ASSERT_EQ(spy.count(), 1);
    const QList<QVariant> first = spy.takeFirst();
    EXPECT_EQ(first.at(1).value<int16_t>(), 0);
    EXPECT_FLOAT_EQ(first.at(2).value<float>(), 0);
}

TEST_F(QvTickTest, ShowsTheTooltipOfTheTickUnderTheMouse) {
    int32_t tick_count = 1000;
    bar_.CreateTicks(tick_count);
    for (int index : {50, 119}) {
        const QPoint at = TickCentre(index);
        QHelpEvent help(QEvent::ToolTip, at, bar_.mapToGlobal(at));
        QApplication::sendEvent(&bar_, &help);
        EXPECT_TRUE(help.isAccepted());
        EXPECT_EQ(QToolTip::text(), FrameTip((index + 1) * 8));
    }
    QToolTip::hideText();

    // Between ticks 1 and 2 (15..75 and 90..150 twips, after element 0 moved to 0): no tooltip.
    bar_.ResizeTicks();
    const QPoint gap(5, 4);
    QHelpEvent help(QEvent::ToolTip, gap, bar_.mapToGlobal(gap));
    QApplication::sendEvent(&bar_, &help);
    EXPECT_FALSE(help.isAccepted());
}

TEST_F(QvTickTest, DrawsShownTicksBlackWithOrWithoutAutoRedraw) {
    QSignalSpy changed(&bar_, &QvTick::AutoRedrawChanged);
    bar_.setProperty("AutoRedraw", true);
    EXPECT_TRUE(bar_.AutoRedraw());
    EXPECT_EQ(changed.count(), 1);

    int32_t tick_count = 100;
    bar_.CreateTicks(tick_count);
    for (bool auto_redraw : {true, false}) {
        bar_.SetAutoRedraw(auto_redraw);
        const QImage image = bar_.grab().toImage();
        EXPECT_EQ(image.pixelColor(TickCentre(30)), QColor(Qt::black)) << auto_redraw;
        EXPECT_NE(image.pixelColor(QPoint(60, 4)), QColor(Qt::black)) << auto_redraw;
    }
    bar_.ClearTicks();
    bar_.Refresh();
    EXPECT_NE(bar_.grab().toImage().pixelColor(TickCentre(30)), QColor(Qt::black));
}

}  // namespace
