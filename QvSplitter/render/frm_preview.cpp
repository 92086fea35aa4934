// The preview player window's controls and geometry.
#include "render/frm_preview.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "render/preview_player.h"

namespace {

// Builds the preview window and keeps its geometry, while playback is left to free functions that
// receive the window. The constructor creates all controls and timers before
// ConnectPreviewHandlers and LoadPreview run, since those work on the finished window. Public
// sizes are outer sizes in twips, converted to the client pixels Qt resizes by. Each resize docks
// the button bar again, and closing releases the player before Unloaded is emitted.
constexpr int kTwipsPerPixel = 15;
constexpr int kBarHeightTwips = 675;
// Comes to 12 pixels once rounded up, which reads back as 180 twips and so passes the check in
// resizeEvent.
constexpr int kMinimumWidthTwips = 179;

// Buttons are 34 pixels wide and BuildBar places them 38 apart, at 6, 44, 82 and 120, leaving gaps
// of 4.
QToolButton* BarButton(QWidget* bar, QStyle::StandardPixmap icon, const QString& tip, int left) {
    auto* button = new QToolButton(bar);
    button->setIcon(bar->style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setGeometry(left, 6, 34, 34);
    return button;
}

// Made without a parent; the grid it is added to hands it to the frame.
QLineEdit* InfoBox(const QString& tip) {
    auto* box = new QLineEdit;
    box->setReadOnly(true);
    box->setToolTip(tip);
    return box;
}

}  // namespace

frmPreview::frmPreview(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Preview"));
    // Closing only hides the window, so the object and its fields stay valid until its owner
    // deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* client = new QWidget(this);
    setCentralWidget(client);
    picVideoWindow = new QWidget(client);
    picVideoWindow->setAutoFillBackground(true);
    picVideoWindow->setPalette(QPalette(Qt::black));
    picVideoWindow->setStyleSheet(QStringLiteral("background-color: black"));
    // Integer division gives 375 by 266 pixels.
    picVideoWindow->setGeometry(0, 0, 5625 / kTwipsPerPixel, 4000 / kTwipsPerPixel);
    BuildBar(client);
    BuildControlsPanel(client);
    BuildMenus();
    tmrTimer = new QTimer(this);
    tmrStopAt = new QTimer(this);
    ConnectPreviewHandlers(*this);
    LoadPreview(*this);
}

// Runs while the child widgets still exist. After a normal close this is a second release, so
// ReleasePlayer has to cope with a player already let go.
frmPreview::~frmPreview() { ReleasePlayer(*this, false); }

void frmPreview::BuildBar(QWidget* client) {
    Picture1 = new QWidget(client);
    Picture1->setFixedHeight(kBarHeightTwips / kTwipsPerPixel);
    cmdPlay = BarButton(Picture1, QStyle::SP_MediaPlay, QStringLiteral("Play"), 6);
    cmdPause = BarButton(Picture1, QStyle::SP_MediaPause, QStringLiteral("Pause"), 44);
    cmdStop = BarButton(Picture1, QStyle::SP_MediaStop, QStringLiteral("Stop"), 82);
    cmdExit = BarButton(Picture1, QStyle::SP_DialogCloseButton, QStringLiteral("Exit"), 120);
    slPosition = new QSlider(Qt::Horizontal, Picture1);
    slPosition->setToolTip(QStringLiteral("Drag to move through the movie"));
    // An empty range leaves the handle nowhere to go until a real one is set.
    slPosition->setRange(0, 0);
}

// Returns the frame and also stores the new slider through the reference, so the caller's member
// is set on return. The range must contain 0, the starting value: for volume (-10000 to 0) that is
// the Max end, for balance (-5000 to 5000) the middle.
QGroupBox* frmPreview::BuildSliderFrame(const QString& title, QSlider*& slider, int minimum,
                                        int maximum, const QString& low, const QString& high) {
    auto* frame = new QGroupBox(title);
    auto* grid = new QGridLayout(frame);
    slider = new QSlider(Qt::Horizontal);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(500);
    slider->setPageStep(1000);
    slider->setTickInterval(1000);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setValue(0);
    slider->setMouseTracking(true);
    grid->addWidget(slider, 0, 0, 1, 2);
    grid->addWidget(new QLabel(low), 1, 0, Qt::AlignLeft);
    grid->addWidget(new QLabel(high), 1, 1, Qt::AlignRight);
    return frame;
}

QGroupBox* frmPreview::BuildInformationFrame() {
    auto* frame = new QGroupBox(QStringLiteral("Information:"));
    auto* grid = new QGridLayout(frame);
    txtDuration = InfoBox(QStringLiteral("Media Length (Seconds)"));
    txtElapsed = InfoBox(QStringLiteral("Elapsed Time (Seconds)"));
    txtRate = InfoBox(QStringLiteral("Playback Speed (Frames Per Second)"));
    Label3 = new QLabel;
    Label5 = new QLabel;
    grid->addWidget(new QLabel(QStringLiteral("Length:")), 0, 0);
    grid->addWidget(txtDuration, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Elapsed Time:")), 1, 0);
    grid->addWidget(txtElapsed, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Playback speed:")), 2, 0);
    grid->addWidget(txtRate, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Width:")), 0, 2);
    grid->addWidget(Label3, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Height:")), 1, 2);
    grid->addWidget(Label5, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Reset speed:")), 3, 0, 1, 4);
    const char* captions[] = {"50%", "Normal (100%)", "200%"};
    const char* tips[] = {"Half Speed", "Normal Speed", "Double Speed"};
    for (int i = 0; i < 3; ++i) {
        optPlaybackRate[i] = new QRadioButton(QString::fromLatin1(captions[i]));
        optPlaybackRate[i]->setToolTip(QString::fromLatin1(tips[i]));
        // The three buttons go to columns 0, 2 and 3, skipping column 1, which holds the text
        // boxes above.
        grid->addWidget(optPlaybackRate[i], 4, i == 0 ? 0 : i + 1);
    }
    return frame;
}

void frmPreview::BuildControlsPanel(QWidget* client) {
    Picture2 = new QWidget(client);
    auto* column = new QVBoxLayout(Picture2);
    column->addWidget(BuildSliderFrame(QStringLiteral("Volume"), slVolume, -10000, 0,
                                       QStringLiteral("Min"), QStringLiteral("Max")));
    column->addWidget(BuildSliderFrame(QStringLiteral("Balance"), slBalance, -5000, 5000,
                                       QStringLiteral("Left"), QStringLiteral("Right")));
    column->addWidget(BuildInformationFrame());
    Command1 = new QPushButton(QStringLiteral("Close"));
    column->addWidget(Command1, 0, Qt::AlignRight);
    // Measured after all the frames are in, and at least 360 pixels wide.
    Picture2->resize(Picture2->sizeHint().expandedTo(QSize(360, 0)));
    Picture2->hide();
}

void frmPreview::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    mnuExit = file->addAction(QStringLiteral("E&xit"));
    mnuControls = menuBar()->addAction(QStringLiteral("Show Controls"));
}

// Takes an outer size and subtracts the window frame, because resize sets the client area. With a
// frame 8 pixels wide in total, 5625 twips become 375 outer and 367 client pixels.
void frmPreview::SetOuterSizeTwips(int width_twips, int height_twips) {
    QSize frame = frameGeometry().size() - geometry().size();
    // Whole pixels, rounded up so that the minimum width is never undercut.
    auto pixels = [](int twips) { return (twips + kTwipsPerPixel - 1) / kTwipsPerPixel; };
    int width = pixels(std::max(width_twips, kMinimumWidthTwips)) - frame.width();
    int height = pixels(height_twips) - frame.height();
    // A frame wider than the requested size would give a negative result; 1 keeps the client area
    // from vanishing.
    resize(std::max(width, 1), std::max(height, 1));
}

// Gives whole multiples of 15, so a size may read back larger than it was set: 5620 twips become
// 375 pixels and return as 5625.
int frmPreview::OuterWidthTwips() const { return frameGeometry().width() * kTwipsPerPixel; }
int frmPreview::OuterHeightTwips() const { return frameGeometry().height() * kTwipsPerPixel; }

void frmPreview::CentreOnScreen() {
    // Prefers the screen the window is on and falls back to the primary one.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->geometry();
    QSize outer = frameGeometry().size();
    move(area.width() / 2 - outer.width() / 2, area.height() / 2 - outer.height() / 2);
}

// Puts the bar along the bottom edge at its fixed height and gives the seek slider the rest of the
// width. It starts at 158, 4 pixels after the Exit button ends at 154; a 375-pixel client leaves
// it 375 - 158 - 6 = 211. Narrower windows stop at 0.
void frmPreview::DockBar() {
    QWidget* client = centralWidget();
    Picture1->setGeometry(0, client->height() - Picture1->height(), client->width(),
                          Picture1->height());
    const int left = 158, height = slPosition->sizeHint().height();
    slPosition->setGeometry(left, (Picture1->height() - height) / 2,
                            std::max(0, Picture1->width() - left - 6), height);
}

void frmPreview::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Resizing here can bring a nested resizeEvent. It ends there because SetOuterSizeTwips rounds
    // up; rounding down would give 11 pixels, or 165 twips, and fail this check again.
    if (OuterWidthTwips() < kMinimumWidthTwips)
        SetOuterSizeTwips(kMinimumWidthTwips, OuterHeightTwips());
    DockBar();
}

// The player is released first, while the video area still exists, and the signal comes last, so
// listeners find the playback already ended.
void frmPreview::closeEvent(QCloseEvent* event) {
    ReleasePlayer(*this, true);
    QMainWindow::closeEvent(event);
    emit Unloaded();
}
