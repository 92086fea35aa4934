// The splash: logo, title, version and owner notice on black; it closes after three seconds.
#include "shell/frm_splash.h"

#include <QCloseEvent>

#include "shell/info_parts.h"
#include "shell/tool_pictures.h"
#include "shell/window_parts.h"

namespace {

// Twips again: 379 by 209 pixels.
constexpr double kWidth = 5685, kHeight = 3135;

// The label is 240 narrower than the window, so a left of 120 centres its text; the caller uses
// 135 for the shadow copy.
QLabel* Notice(QWidget* parent, const QString& text, const QColor& colour, double left,
               double top) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(8.25);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent").arg(colour.name()));
    PlaceTwips(label, left, top, kWidth - 240, 240);
    return label;
}

}  // namespace

// Frameless and above other windows, so there is no title bar to close it with; the timer set up
// below does that.
frmSplash::frmSplash(QWidget* parent)
    : QFrame(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Qv, Rerevero"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setStyleSheet(QStringLiteral("frmSplash { background: black; border: 1px solid #808080 }"));
    setFixedSize(kWidth / 15, kHeight / 15);

    Picture1 = new QLabel(this);
    PlaceTwips(Picture1, 15, 15, kWidth - 30, 1200);
    // Reads the label's size, which PlaceTwips has just set.
    Picture1->setPixmap(LogoPicture(Picture1->width(), Picture1->height()));
    TitleLabels title = MakeTitleLabels(this, QStringLiteral("Qv, Rerevero and Rozodez"), 0, 1260,
                                        kWidth - 30, 480, 18);
    Label3_0 = title.red, Label3_1 = title.yellow;
    Label2 = new QLabel(VersionCaption(), this);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setStyleSheet(QStringLiteral("color: yellow; background: transparent"));
    PlaceTwips(Label2, 0, 1860, kWidth, 285);
    const QString notice[] = {QStringLiteral("Cut movies frame by frame."),
                              QStringLiteral("Free software for the Linux desktop.")};
    // The two lines stand at 2445 and 2715 twips. Each is written twice, red one pixel further
    // right and down, then yellow; the later sibling lies on top, so red shows as a shadow.
    for (int line = 0; line < 2; ++line) {
        const double top = 2445 + line * 270;
        Notice(this, notice[line], QColor(255, 0, 0), 135, top + 15);
        Notice(this, notice[line], QColor(255, 255, 0), 120, top);
    }
    // Keeps the yellow title above its red shadow.
    Label3_1->raise();

    Timer1 = new QTimer(this);
    // One shot, started by showEvent, so the three seconds count from the moment the splash is
    // shown and not from its construction.
    Timer1->setSingleShot(true);
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this, &QWidget::close);
}

// Showing the splash again starts the three seconds afresh.
void frmSplash::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    CentreOnScreen(this);
    Timer1->start();
}

void frmSplash::closeEvent(QCloseEvent* event) {
    QFrame::closeEvent(event);
    // A splash closed early must not be closed a second time by the timer.
    Timer1->stop();
    // A window can get more than one close event; the flag lets onClosed run for the first only.
    if (closed_) return;
    // Set before the call, so a callback that closes the splash again does not run itself twice.
    closed_ = true;
    // The callback is optional, and calling an empty std::function throws.
    if (onClosed) onClosed();
}
