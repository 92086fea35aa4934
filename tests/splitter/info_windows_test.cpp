// The help window, the about window's scrolling picture and the support window.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTextBrowser>

#include "shell/frm_about.h"
#include "shell/frm_help.h"
#include "shell/frm_splash.h"
#include "shell/frm_support.h"
#include "shell/help_windows.h"
#include "startup_fixture.h"

namespace {

using InfoWindowsTest = StartupTest;

// ASSERT_TRUE in a helper returns only from the helper, so the calling test goes on after a
// failure. The folders are made first because QFile does not create them, and the local QFile
// closes on return, so the page is complete before a window reads it.
void WritePage(const QString& path, const char* heading) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(QByteArray("<html><body><h1>") + heading + "</h1></body></html>");
}

// From 0 the first step gives -15. A full pass from 1575 to -1575 takes 3150 / 15 = 210 steps, so
// a thousand ticks leave ample room for the three wraps asked for. A wrap is recognised by the top
// growing.
TEST(AboutPictureTest, ScrollsUpAndWrapsAroundEndlessly) {
    const double height = 1575;
    double top = 0;
    top = ScrollPictureTop(top, height);
    EXPECT_DOUBLE_EQ(top, -15);
    int ticks = 1, wraps = 0;
    for (; ticks < 1000; ++ticks) {
        const double next = ScrollPictureTop(top, height);
        if (next > top) {
            EXPECT_LE(top, -height);  // it left the panel at the top
            EXPECT_DOUBLE_EQ(next, height);
            ++wraps;
        } else {
            EXPECT_DOUBLE_EQ(next, top - 15);
        }
        top = next;
    }
    EXPECT_GE(wraps, 3);
}

TEST_F(InfoWindowsTest, AboutAndSplashShowTitleAndVersion) {
    frmAbout about(window.get());
    EXPECT_EQ(about.windowTitle(), "About Qv, Rerevero");
    // Twips at 15 to the pixel: 391 by 292 pixels.
    EXPECT_EQ(about.size(), QSize(5865 / 15, 4380 / 15));
    EXPECT_TRUE(about.Label2->text().startsWith("Version: "));
    EXPECT_EQ(about.Command1->toolTip(), "Close");
    about.show();
    const int top = about.Picture3->y();
    // Calling the timer's signal by name runs one tick at once, so the test need not wait for the
    // interval.
    QMetaObject::invokeMethod(about.Timer1, "timeout");
    EXPECT_EQ(about.Picture3->y(), top - 1);  // 15 twips

    frmSplash splash;
    EXPECT_EQ(splash.Label2->text(), about.Label2->text());
    int loads = 0;
    splash.onClosed = [&loads] { ++loads; };
    splash.show();
    EXPECT_TRUE(splash.Timer1->isActive());
    EXPECT_EQ(splash.Timer1->interval(), 3000);
    QMetaObject::invokeMethod(splash.Timer1, "timeout");
    EXPECT_FALSE(splash.isVisible());
    // The timer has already closed the window and run onClosed. A second close must not run it
    // again, or the count would be 2.
    splash.close();
    EXPECT_EQ(loads, 1);
}

TEST_F(InfoWindowsTest, HelpShowsThePageOrSaysItIsMissing) {
    ASSERT_TRUE(Load());
    frmSplitter& f = *window;
    f.mnuGenHelp->trigger();
    auto* help = f.findChild<frmHelp*>();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->Browser()->toPlainText().contains("cannot be found"));
    EXPECT_EQ(help->windowTitle(), "QvSplitter Help (page not found)");

    // Installed: the page is in the data folder beside the program's folder.
    const QString installed = QDir::cleanPath(program_folder + "/" QV_TEST_DATA_FROM_BIN);
    // The path is worked out anew on each call. With no page beside the program it points to the
    // data folder, even before a page exists there.
    EXPECT_EQ(GeneralHelpPath(f), installed + "/QvSplitter.html");
    WritePage(GeneralHelpPath(f), "Cutting a movie");
    f.ToolButton("Help")->trigger();
    // The toolbar button reloads the page in the window the menu opened, so the pointer taken
    // above stays good for the rest of the test.
    EXPECT_EQ(f.findChildren<frmHelp*>().size(), 1);
    EXPECT_TRUE(help->Browser()->toPlainText().contains("Cutting a movie"));
    EXPECT_EQ(help->windowTitle(), "QvSplitter Help");

    // Portable: a page beside the program wins.
    WritePage(program_folder + "/QvSplitter.html", "Beside the program");
    EXPECT_EQ(GeneralHelpPath(f), program_folder + "/QvSplitter.html");
    f.mnuGenHelp->trigger();
    EXPECT_TRUE(help->Browser()->toPlainText().contains("Beside the program"));

    // Escape closes it.
    help->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
}

TEST_F(InfoWindowsTest, SupportTutorialOpensOnlyAnExistingFile) {
    ASSERT_TRUE(Load());
    frmSplitter& f = *window;
    frmSupport support(&f, [&f] { ShowTutorial(f); });
    EXPECT_EQ(support.windowTitle(), "Customer Support");
    EXPECT_EQ(support.Command4->text(), "E&xit");
    EXPECT_EQ(support.Command2->accessibleName(), "Email Technical Support");
    EXPECT_EQ(support.Command5->accessibleName(), "Customer Support Web");
    // No tutorial file exists yet, so the click must not even create a help window. After the page
    // is written, the same button opens one as a child of the main window.
    support.Command3->click();
    EXPECT_EQ(f.findChild<frmHelp*>(), nullptr);

    WritePage(TutorialPath(f), "Your first cut");
    support.Command3->click();
    auto* help = f.findChild<frmHelp*>();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->Browser()->toPlainText().contains("Your first cut"));
}

}  // namespace
