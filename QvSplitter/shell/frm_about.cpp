// The about window.
#include "shell/frm_about.h"

#include <QDesktopServices>
#include <QUrl>

#include "endpoints.h"
#include "shell/info_parts.h"
#include "shell/tool_pictures.h"
#include "shell/window_parts.h"

namespace {

// All in twips, 15 to the pixel: the window is 391 by 292 pixels and the lower panel 105 high.
constexpr double kWidth = 5865, kHeight = 4380, kPanelHeight = 1575;
// The strip is as high as the panel, so a top equal to its height puts it just below the panel's
// edge.
constexpr double kStripWidth = 1200, kStripHeight = 1575;

// Every button here is 81 by 25 pixels; the parent owns it.
QPushButton* Button(QWidget* parent, const QString& text, double left, double top) {
    auto* button = new QPushButton(text, parent);
    PlaceTwips(button, left, top, 1215, 375);
    return button;
}

}  // namespace

// With a height of 1575 the top runs 0, -15 and so on to -1575, where the strip has just left, and
// the next tick gives 1575. One full round is 211 ticks, about 21 seconds at the timer's 100 ms.
double ScrollPictureTop(double top, double height) {
    if (top <= -height) return height;
    return top - 15;
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Qv, Rerevero"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("frmAbout { background: black }"));
    setFixedSize(kWidth / 15, kHeight / 15);

    Picture1 = new QLabel(this);
    PlaceTwips(Picture1, 0, 0, kWidth, 1350);
    // The logo is made to the label's size, so the label must be placed first.
    Picture1->setPixmap(LogoPicture(Picture1->width(), Picture1->height()));
    MakeTitleLabels(this, QStringLiteral("Qv, Rerevero and Rozodez"), 0, 1380, kWidth, 480, 18);

    Label1 = new QLabel(this);
    Label1->setText(QStringLiteral("<a href=\"mailto:%1\" style=\"color:#ffffc0\">Qv, Rerevero "
                                   "belongs to its makers. Write to the webmaster.</a>")
                        .arg(QStringLiteral(QV_WEBMASTER_EMAIL)));
    Label1->setToolTip(QStringLiteral(QV_WEBMASTER_EMAIL));
    Label1->setAlignment(Qt::AlignCenter);
    // Hands the mail link to the desktop's mail program instead of only emitting a signal.
    Label1->setOpenExternalLinks(true);
    Label1->setStyleSheet(QStringLiteral("background: transparent"));
    PlaceTwips(Label1, 120, 1980, kWidth - 240, 480);

    Picture2 = new QWidget(this);
    Picture2->setAutoFillBackground(true);
    Picture2->setStyleSheet(QStringLiteral("background: #202020; color: yellow"));
    PlaceTwips(Picture2, 0, kHeight - kPanelHeight, kWidth, kPanelHeight);
    // A child of the panel, not of the window: the panel clips it, so the strip vanishes at the
    // panel's edges while it scrolls.
    Picture3 = new QLabel(Picture2);
    Picture3->setPixmap(FilmStripPicture(kStripWidth / 15, kStripHeight / 15));
    PlaceTwips(Picture3, 120, 0, kStripWidth, kStripHeight);
    Label2 = new QLabel(VersionCaption(), Picture2);
    PlaceTwips(Label2, 1560, 180, 2400, 285);
    Command2 = Button(Picture2, QStringLiteral("Web Site"), 1560, 780);
    Command1 = Button(Picture2, QStringLiteral("OK"), 4400, 780);
    Command1->setToolTip(QStringLiteral("Close"));
    // Makes Enter press OK.
    Command1->setDefault(true);
    // The panel's dark style has no selector and so reaches its children too; the buttons need the
    // palette's colours set back.
    for (QPushButton* b : {Command1, Command2})
        b->setStyleSheet(
            QStringLiteral("background: palette(button); color: palette(button-text)"));
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command2, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QStringLiteral(QV_PRODUCT_WEB_URL))); });

    // Only prepared here; showEvent starts it, so nothing scrolls before the window is seen.
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &frmAbout::Scroll);
}

// Runs at each showing: the window is centred again and the strip goes on from where Picture3Top
// stands.
void frmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(this);
    Timer1->start();
}

// Picture3Top holds the position between ticks in twips, so no pixel rounding enters the next
// step.
void frmAbout::Scroll() {
    Picture3Top = ScrollPictureTop(Picture3Top, kStripHeight);
    PlaceTwips(Picture3, 120, Picture3Top, kStripWidth, kStripHeight);
}
