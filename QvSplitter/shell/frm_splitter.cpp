// Builds the main window's controls in their design places (twips / 15 pixels).
#include "shell/frm_splitter.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QMimeData>

#include "shell/commands.h"
#include "shell/layout_pass.h"
#include "shell/shutdown.h"
#include "shell/tool_pictures.h"
#include "source/file_helpers.h"
#include "source/keyframe_marks.h"
#include "source/keyframe_reader.h"
#include "source/keyframes.h"
#include "source/open_movie.h"
#include "source/source_handlers.h"
#include "tickbar/qv_tick.h"

namespace {

// The window's client area starts below the menu and toolbar; design tops are measured from
// the top of the whole form, so the client sees them this much higher.
constexpr double kClientTop = 600;
// Three panels from 135 on, each 120 apart, end at 9291 and so line up with the facts strip, which
// ends at 9290.
constexpr double kPanelWidth = 2972;  // a third of the facts strip less 75
constexpr double kPanelTop = 1350 - kClientTop;
constexpr double kPanelHeight = 1275;
// Leaves 30 twips, two pixels, between the panels' bottom at 2025 and the pictures.
constexpr double kPictureTop = 2655 - kClientTop;
constexpr double kPictureHeight = 3315;
// Comes to 5370, exactly where the pictures end (2055 + 3315), so the tick row touches them.
constexpr double kTickTop = 5970 - kClientTop;
constexpr double kBarWidth = 9195;
// Frame and time values start here, right of their captions, and reach to the panel's buttons:
// wide enough for a ten-digit frame number.
constexpr double kValueLeft = 960;
// Serves as the label's width and as its distance from the strip's right end, which keeps the two
// in step.
constexpr double kFrameCountWidth = 1200;

// Places are relative to the parent and in twips, as in the helpers below; the parent owns the
// label, so callers may ignore the result.
QLabel* Caption(QWidget* parent, const QString& text, double left, double top, double width,
                double height = 240) {
    auto* label = new QLabel(text, parent);
    PlaceTwips(label, left, top, width, height);
    return label;
}

// Starts at "0", so code that reads a number back from the label finds one before any movie is
// open.
StateLabel* Value(QWidget* parent, double left, double top, double width) {
    auto* label = new StateLabel(QStringLiteral("0"), parent);
    PlaceTwips(label, left, top, width, 240);
    return label;
}

// The line of words under a time; a smaller face so the longest times fit.
QLabel* Words(QFrame* panel, double panel_width) {
    QLabel* words = Caption(panel, QString(), 60, 765, panel_width - 330, 210);
    QFont font = words->font();
    font.setPointSize(7);
    words->setFont(font);
    return words;
}

// The panels differ only in their left edge; top and size are shared, which keeps all three in one
// row.
QFrame* Panel(QWidget* parent, double left) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    PlaceTwips(panel, left, kPanelTop, kPanelWidth, kPanelHeight);
    return panel;
}

QLabel* PanelTitle(QFrame* panel, const QString& text, const QColor& colour) {
    QLabel* title = Caption(panel, text, 60, 15, 1200, 255);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
    return title;
}

// Takes the same left edge as the panel above it, so picture and panel form one column.
TwipsLabel* Picture(QWidget* parent, double left) {
    auto* picture = new PictureBox(parent);
    picture->setFrameShape(QFrame::Panel);
    picture->setFrameShadow(QFrame::Sunken);
    picture->SetGeometryTwips(left, kPictureTop, kPanelWidth, kPictureHeight);
    return picture;
}

QPushButton* Button(QWidget* parent, const QString& text, double left, double top, double width,
                    double height) {
    auto* button = new QPushButton(text, parent);
    PlaceTwips(button, left, top, width, height);
    return button;
}

QFrame* Strip(QWidget* parent, const QColor& colour, double left, double top) {
    auto* strip = new QFrame(parent);
    strip->setAutoFillBackground(true);
    strip->setStyleSheet(QStringLiteral("background: %1").arg(colour.name()));
    PlaceTwips(strip, left, top, 210, 390);
    return strip;
}

// Left and width are in twips inside the bar. The top of 22 centres the 240 high piece in the
// bar's 285.
TwipsLabel* BarPiece(QWidget* bar, const QColor& colour, double left, double width, bool border) {
    auto* piece = new TwipsLabel(bar);
    piece->setAutoFillBackground(true);
    piece->setStyleSheet(QStringLiteral("background: %1;%2")
                             .arg(colour.name(), border ? " border: 1px solid black;" : ""));
    piece->SetGeometryTwips(left, 22, width, 240);
    return piece;
}

// What differs between the start and the end panel; everything else about them is fixed in
// BuildRangePanel.
struct RangeLook {
    const char* title;
    const char* title_tip;
    QColor title_colour;
    const char* apply;
    const char* apply_tip;
    QColor strip_colour;
};

// Hands the finished controls back to the caller, which copies them into the window's fields. The
// pointers own nothing: each control belongs to its Qt parent.
struct RangePanel {
    QFrame* panel;
    QLabel* title;
    StateLabel* frame;
    StateLabel* time;
    QLabel* words;
    QPushButton* apply;
    QLineEdit* entry;
    QPushButton* up;
    QPushButton* down;
    QFrame* strip;
    TwipsLabel* picture;
    QLabel* key;
};

// The start and end panels look alike: title, frame and time, words, the apply button with
// its entry box, the two step buttons and a coloured strip; the picture sits below.
RangePanel BuildRangePanel(QWidget* client, double left, const RangeLook& look) {
    const double P = kPanelWidth;
    RangePanel p{};
    p.panel = Panel(client, left);
    p.title = PanelTitle(p.panel, QString::fromLatin1(look.title), look.title_colour);
    // Shrinks the title to its text, so the tooltip and the double-click it mentions belong to the
    // words and not to the empty space beside them.
    p.title->resize(p.title->sizeHint().width(), p.title->height());
    p.title->setToolTip(QString::fromLatin1(look.title_tip));
    Caption(p.panel, QStringLiteral("Frame No:"), 60, 285, 900);
    // 2972 - 255 - 60 - 960 leaves 1697 twips, about 113 pixels.
    const double value_width = P - 255 - 60 - kValueLeft;  // up to the step buttons
    p.frame = Value(p.panel, kValueLeft, 285, value_width);
    Caption(p.panel, QStringLiteral("Run Time:"), 60, 525, 900);
    p.time = Value(p.panel, kValueLeft, 525, value_width);
    p.words = Words(p.panel, P);
    // The bottom row is tight: the button ends at 1665, the box runs from 1710 to 2610 and the
    // strip begins at 2717.
    p.apply = Button(p.panel, QString::fromLatin1(look.apply), 45, 990, 1620, 270);
    p.apply->setToolTip(QString::fromLatin1(look.apply_tip));
    p.entry = new QLineEdit(p.panel);
    PlaceTwips(p.entry, 1710, 990, 900, 270);
    // The right column shares one left edge: up from 45 to 405, down from 420 to 780, then the
    // strip from 825.
    p.up = Button(p.panel, QStringLiteral("\u25B2"), P - 255, 45, 210, 360);
    p.up->setToolTip(QStringLiteral("Hold down ENTER key to scroll up"));
    p.down = Button(p.panel, QStringLiteral("\u25BC"), P - 255, 420, 210, 360);
    p.down->setToolTip(QStringLiteral("Hold down ENTER key to scroll down"));
    p.strip = Strip(p.panel, look.strip_colour, P - 255, 825);
    // A child of the client area, not of the panel, since it lies below the panel's bottom edge
    // and would be clipped there.
    p.picture = Picture(client, left);
    p.key = new KeyframeBadge(p.frame);
    // The selection controls show once a movie is open.
    for (QWidget* w : std::initializer_list<QWidget*>{p.apply, p.entry, p.up, p.down, p.strip})
        w->hide();
    return p;
}

}  // namespace

frmSplitter::frmSplitter(UserPrompts* prompts) {
    // Prompts passed in stay the caller's and must outlive the window; only the default ones are
    // owned here.
    if (!prompts) own_prompts_ = std::make_unique<QtUserPrompts>(this);
    prompts_ = prompts ? prompts : own_prompts_.get();
    setWindowTitle(QStringLiteral("QvSplitter"));
    QFont small = font();
    // Must come before the controls are built: titles and captions are sized to their text while
    // being made, and they take this font from the window.
    small.setPointSize(8);  // geometry is laid out in twips for an 8-point face
    setFont(small);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    // The builders only create and place; nothing reacts yet. All of them must have run before the
    // connecting calls further down, which read the pointers they fill in.
    BuildMenus();
    BuildToolbar();
    BuildInformationStrip(client);
    BuildSelectedPanel(client);
    BuildStartPanel(client);
    BuildEndPanel(client);
    BuildPositionBar(client);
    BuildFileStrip(client);

    sTempDirectory = GetTempFolder();
    // Lets file names be appended directly: "/tmp" becomes "/tmp/". An empty folder stays empty,
    // as a lone slash would mean the root folder.
    if (!sTempDirectory.isEmpty() && !sTempDirectory.endsWith(u'/')) sTempDirectory += u'/';
    CreateMediaDet(oMediaDet.Put());
    oKeyframes = new KeyframeReader(this);

    tmrTimer = new QTimer(this);
    tmrTimer->setInterval(1000);
    // Kept because the destructor has to delete this object before the controls go.
    source_events_ = ConnectSourceHandlers(*this);
    ConnectCommands(*this);
    ConnectKeyframeMarks(*this);  // after the label reactions, which it extends
    // Started last, when what reacts to its ticks is connected.
    tmrTimer->start();
    setAcceptDrops(true);
}

// Much of the placing depends on the window's size, so each resize runs the whole layout pass
// after the base class has done its part.
void frmSplitter::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutPass(*this);
}

void frmSplitter::closeEvent(QCloseEvent* event) {
    // A true answer means the window stays open, hence the ignored event.
    if (CloseQuery(*this))
        event->ignore();
    else
        event->accept();
}

void frmSplitter::dragEnterEvent(QDragEnterEvent* event) {
    // Only an accepted drag can lead to a drop, so the pointer already shows whether the dragged
    // data holds a usable movie.
    if (!DroppedMovie(*this, event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// The open runs after the drop has finished, so the dragging program is not held meanwhile.
void frmSplitter::dropEvent(QDropEvent* event) {
    // Taken out now, because the event and its data are gone by the time the delayed open runs.
    const QString name = DroppedMovie(*this, event->mimeData());
    if (name.isEmpty()) return;
    event->acceptProposedAction();
    // The name is captured by value, and with the window as context the call is dropped if the
    // window is destroyed first.
    QTimer::singleShot(0, this, [this, name] { OpenMovieFile(*this, name); });
}

// The controls go after this body has run, when the window is no longer a frmSplitter; the
// filter reads the window's fields, so it must not see their last events.
frmSplitter::~frmSplitter() { delete source_events_; }

// Finds the action by its object name, here with exact case, though ToolbarButtonClick ignores
// case. Null when no button has that key, so callers that cannot be sure must check. Needs
// BuildToolbar to have run.
QAction* frmSplitter::ToolButton(const QString& key) const {
    return Toolbar1->findChild<QAction*>(key);
}

void frmSplitter::BuildMenus() {
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuNew = mnuFile->addAction(QStringLiteral("&Open"));
    mnuRecent = mnuFile->addMenu(QStringLiteral("Open &Recent"));
    // An empty submenu would have nothing to offer, so it begins disabled.
    mnuRecent->setEnabled(false);
    mnuSave = mnuFile->addAction(QStringLiteral("Save &As..."));
    mnuPlay = mnuFile->addAction(QStringLiteral("&Play"));
    mnuPlaySelection = mnuFile->addAction(QStringLiteral("Play Se&lection"));
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QStringLiteral("E&xit"));

    // The selection's own commands, with the keys cutters share.
    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuUndo = mnuEdit->addAction(QStringLiteral("&Undo Selection Change"));
    mnuRedo = mnuEdit->addAction(QStringLiteral("&Redo Selection Change"));
    mnuEdit->addSeparator();
    mnuMarkStart = mnuEdit->addAction(QStringLiteral("Set &Start to Selected Frame"));
    mnuMarkEnd = mnuEdit->addAction(QStringLiteral("Set &End to Selected Frame"));
    mnuEdit->addSeparator();
    mnuPreviousKeyframe = mnuEdit->addAction(QStringLiteral("&Previous Keyframe"));
    mnuNextKeyframe = mnuEdit->addAction(QStringLiteral("&Next Keyframe"));

    mnuTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    // More than a label: PanelHidden reads this caption, and "Hide" here means the panel is
    // showing at the start.
    mnuHideSelected = mnuTools->addAction(QStringLiteral("Hide Selected Panel"));
    mnuBlank2 = mnuTools->addSeparator();
    mnuBatchEncoder = mnuTools->addAction(QStringLiteral("&Batch Encoder"));
    mnuCapture = mnuTools->addAction(QStringLiteral("&Capture Video"));
    mnuConvert = mnuTools->addAction(QStringLiteral("C&onvert Audio or Video Format"));
    mnuIndeo = mnuTools->addAction(QStringLiteral("&Indeo Video Encoder"));
    mnuVirtualDub = mnuTools->addAction(QStringLiteral("&VirtualDub"));
    mnuWinMedia = mnuTools->addAction(QStringLiteral("&Windows Media Encoder"));
    mnuHedrix = mnuTools->addAction(QStringLiteral("AVI &Header Writer (Hedrix)"));

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuGenHelp = mnuHelp->addAction(QStringLiteral("&General Help"));
    mnuSupport = mnuHelp->addAction(QStringLiteral("Customer &Support"));
    mnuSpacer = mnuHelp->addSeparator();
    mnuAbout = mnuHelp->addAction(QStringLiteral("&About"));

    // Shortcuts: F1 for help, the usual keys for Open, Save As, Quit, Undo and Redo, and the
    // keys video cutters share: I and O mark start and end, Space plays the selection.
    mnuNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    mnuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Two usual keys for Redo; both trigger the same action.
    mnuRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Single letters work as shortcuts because a focused text box claims printable keys for itself
    // first.
    mnuMarkStart->setShortcut(QKeySequence(Qt::Key_I));
    mnuMarkEnd->setShortcut(QKeySequence(Qt::Key_O));
    mnuPlaySelection->setShortcut(QKeySequence(Qt::Key_Space));
    mnuPreviousKeyframe->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
    mnuNextKeyframe->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right));
    mnuGenHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // Nothing is open or saved yet. A disabled action ignores its shortcut as well, so I, O and
    // Space do nothing until these are enabled.
    for (QAction* entry : {mnuSave, mnuPlay, mnuUndo, mnuRedo, mnuMarkStart, mnuMarkEnd,
                           mnuPlaySelection, mnuPreviousKeyframe, mnuNextKeyframe})
        entry->setEnabled(false);
}

void frmSplitter::BuildToolbar() {
    Toolbar1 = addToolBar(QStringLiteral("Commands"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    // Fixed in place, and without the context menu through which the main window would let the
    // user hide it.
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setContextMenuPolicy(Qt::PreventContextMenu);
    Toolbar1->setIconSize(QSize(24, 24));
    // The key is the button's identity and the picture only its image: "Half" shows the picture
    // "OneHalf". The flag gives the state before a movie is open.
    const struct {
        const char* key;
        const char* picture;
        const char* tip;
        bool enabled;
        bool separator_before;
    } buttons[] = {
        {"FileOpen", "FileOpen", "Browse for source movie file", true, false},
        {"SaveAs", "SaveAs", "Save trimmed file as...", false, false},
        {"Play", "Play", "Play the most recently saved file.", false, false},
        {"ShowHide", "ShowHide", "Hide Selected Panel", true, true},
        {"PreviewFromDisk", "PreviewFromDisk", "Preview From Disk", true, false},
        {"PreviewTrimmed", "PreviewTrimmed", "Step Through Trimmed Movie", false, false},
        {"FirstFrame", "FirstFrame", "Go to First Frame", true, true},
        {"LastFrame", "LastFrame", "Go to Last Frame", true, false},
        {"Help", "Help", "Help", true, true},
        {"Stop", "Stop", "Stop", true, false},
        {"Half", "OneHalf", "Split in Half", false, false},
        {"Exit", "Exit", "Exit", true, true},
    };
    // The order of the rows is the order on the screen, and a separator goes before its button.
    for (const auto& b : buttons) {
        if (b.separator_before) Toolbar1->addSeparator();
        QAction* action =
            Toolbar1->addAction(ToolPicture(QString::fromLatin1(b.picture)), QString());
        // This name ties the button to its row in the dispatch table and to ToolButton; changing
        // it alone cuts both.
        action->setObjectName(QString::fromLatin1(b.key));
        action->setToolTip(QString::fromLatin1(b.tip));
        action->setEnabled(b.enabled);
    }
    // Hides the action, which takes the button off the bar; disabling it would leave it greyed in
    // place.
    ToolButton(QStringLiteral("Stop"))->setVisible(false);  // shown while a save renders
    // The step-through's frame counter sits at the toolbar's right end; the layout pass
    // places it.
    picToolCaption = new QWidget(Toolbar1);
    // Sits in its own container, so the layout pass can move the counter without touching the
    // toolbar's actions.
    lblCounter = new QLabel(picToolCaption);
    lblCounter->setAlignment(Qt::AlignCenter);
}

void frmSplitter::BuildInformationStrip(QWidget* client) {
    lblNet = new QLabel(client);
    lblNet->setAlignment(Qt::AlignCenter);
    // Comes to 135 twips, nine pixels below the client's top.
    PlaceTwips(lblNet, 0, 735 - kClientTop, 9480, 315);

    ProgressBar1 = new QProgressBar(client);
    ProgressBar1->setTextVisible(false);
    PlaceTwips(ProgressBar1, 150, 675 - kClientTop, 9140, 300);
    // Overlaps the line of text above in the same area, so it stays hidden until there is progress
    // to show.
    ProgressBar1->hide();

    picFPS = new QFrame(client);
    picFPS->setAutoFillBackground(true);
    picFPS->setStyleSheet(QStringLiteral("background: #808080; color: white"));
    const double F = 9140;
    PlaceTwips(picFPS, 150, 1020 - kClientTop, F, 300);
    // Captions fit their text; the layout pass keeps each beside its value.
    auto fitted = [this](const QString& text) {
        auto* label = new QLabel(text, picFPS);
        label->adjustSize();
        label->move(0, 2);
        return label;
    };
    lblFPS = fitted(QStringLiteral("FPS:"));
    // The one caption with its final place already; the others are left at the strip's edge for
    // the layout pass.
    lblFPS->move(2, 2);
    lblFPSValue = Value(picFPS, 450, 30, 900);
    lblVideoStream = fitted(QStringLiteral("Video Streams:"));
    // First places only: 3640 here and 6380 for the total streams, either side of the middle at
    // 4570.
    lblVideoStreamValue = Value(picFPS, F / 2 - 480 - 450, 30, 450);
    lblStreams = fitted(QStringLiteral("Total Streams:"));
    lblStreamsValue = Value(picFPS, F / 2 + 480 + 1300 + 30, 30, 450);
    Label8 = fitted(QStringLiteral("Frame Count:"));
    // Ends flush with the strip's right edge: 9140 - 1200 puts it at 7940.
    lblFrameCount = Value(picFPS, F - kFrameCountWidth, 30, kFrameCountWidth);
}

void frmSplitter::BuildSelectedPanel(QWidget* client) {
    const double P = kPanelWidth;
    pnlPreview = Panel(client, 135);
    PanelTitle(pnlPreview, QStringLiteral("Selected"), QColor(0, 0, 128));
    Caption(pnlPreview, QStringLiteral("Frame No:"), 60, 285, 900);
    // The two buttons stand one above the other at the right, clear of the values.
    const double buttons_left = P - 795 - 60;
    // 2117 - 60 - 960 leaves 1097 twips, about 73 pixels, less than in the range panels because
    // these buttons are wider.
    const double value_width = buttons_left - 60 - kValueLeft;
    lblCurrentFrameValue = Value(pnlPreview, kValueLeft, 285, value_width);
    Caption(pnlPreview, QStringLiteral("Run Time:"), 60, 525, 900);
    lblCurrentTimeValue = Value(pnlPreview, kValueLeft, 525, value_width);
    Command1 = Button(pnlPreview, QStringLiteral("Set Start"), buttons_left, 45, 795, 330);
    Command2 = Button(pnlPreview, QStringLiteral("Set End"), buttons_left, 405, 795, 330);
    ctrlSlider = new SelectionSlider(pnlPreview);
    ctrlSlider->setToolTip(QStringLiteral("Scroll to change the selected frame"));
    ctrlSlider->setTickInterval(100);
    PlaceTwips(ctrlSlider, 45, 810, P - 105, 420);
    picPreview = Picture(client, 135);
    lblSelectedKey = new KeyframeBadge(lblCurrentFrameValue);
    // Like the range panels' controls, these wait for a movie. The casts give the list one element
    // type, without which it would not compile.
    for (QWidget* w : {static_cast<QWidget*>(ctrlSlider), static_cast<QWidget*>(Command1),
                       static_cast<QWidget*>(Command2)})
        w->hide();
}

void frmSplitter::BuildStartPanel(QWidget* client) {
    // The second column begins at 135 + 2972 + 120 = 3227.
    RangePanel p = BuildRangePanel(
        client, 135 + kPanelWidth + 120,
        {"Start", "The first frame saved. Double-click to start at frame 0.", QColor(0, 128, 0),
         "Set &Start Frame to:", "Set the starting frame", QColor(0, 192, 0)});
    // The rest of the program uses these fields, so every member must be copied; one left out
    // would stay null.
    pnlStart = p.panel, Label4 = p.title, lblStartFrameValue = p.frame;
    lblStartTimeValue = p.time, Label7 = p.words, cmdSelStart = p.apply, txtStart = p.entry;
    cmdStartUp = p.up, cmdStartDown = p.down, picStartSlider = p.strip;
    imgPreviewStart = p.picture, lblStartKey = p.key;
}

void frmSplitter::BuildEndPanel(QWidget* client) {
    // The third column begins at 6319, two column steps from the first.
    RangePanel p = BuildRangePanel(
        client, 135 + 2 * (kPanelWidth + 120),
        {"End (first frame not saved)",
         "The save ends just before this frame: it holds the start frame up to "
         "the frame before the end. Double-click to end at the last frame, so "
         "the save holds the movie's last frame.",
         QColor(255, 0, 0), "Set &End Frame to:", "Set the ending frame", QColor(255, 0, 0)});
    // The same mapping as in BuildStartPanel, with the end's own fields.
    pnlEnd = p.panel, Label5 = p.title, lblStopFrameValue = p.frame;
    lblStopTimeValue = p.time, Label9 = p.words, cmdSetStop = p.apply, txtEnd = p.entry;
    cmdEndUp = p.up, cmdEndDown = p.down, picEndSlider = p.strip;
    imgPreviewStop = p.picture, lblEndKey = p.key;
}

void frmSplitter::BuildPositionBar(QWidget* client) {
    QvTick1 = new QvTick(client);
    // The tick row is 120 high and the bar begins where it ends, at 5490.
    PlaceTwips(QvTick1, 135, kTickTop, kBarWidth - 45, 120);
    QvTick1->hide();

    PositionBar = new QWidget(client);
    // Kept in twips beside the widget, whose own width is in whole pixels.
    PositionBarWidth = kBarWidth;
    PlaceTwips(PositionBar, 135, kTickTop + 120, kBarWidth, 285);
    // The three pieces join without a gap: start marker 0 to 90, selection 90 to 9055, end marker
    // 9055 to 9145.
    imgSplitter = BarPiece(PositionBar, QColor(0, 192, 0), 0, 90, true);
    imgSplitter->setToolTip(QStringLiteral("Set Start Position"));
    imgSplitter2 = BarPiece(PositionBar, QColor(255, 0, 0), kBarWidth - 140, 90, true);
    imgSplitter2->setToolTip(QStringLiteral("Set End Position"));
    lblSelected = BarPiece(PositionBar, QColor(0, 0, 128), 90, kBarWidth - 140 - 90, true);
    // Two narrower pieces, half a marker wide and without a border, that begin hidden at the left
    // end.
    picSplitter = BarPiece(PositionBar, QColor(0, 128, 0), 0, 45, false);
    picSplitter2 = BarPiece(PositionBar, QColor(192, 0, 0), 0, 45, false);
    for (TwipsLabel* marker : {imgSplitter, imgSplitter2}) marker->setCursor(Qt::SizeHorCursor);
    picSplitter->hide();
    picSplitter2->hide();
    picKeyframes = new KeyframeMarks(PositionBar);
    // Disabling the bar disables its children too, so the markers take no mouse input until
    // EnableCommands or an opened movie switches it on.
    PositionBar->setEnabled(false);
    PositionBar->hide();
}

// The strip is hidden but its controls are still used: labels such as lblFrameNo hold values, and
// cmdPlay's caption is the step-through's state. They must exist even though nobody sees them.
void frmSplitter::BuildFileStrip(QWidget* client) {
    picTop = new QWidget(client);
    lblReadFileName = new StateLabel(picTop);
    lblWriteFileName = new StateLabel(picTop);
    lblPlaybackFileName = new StateLabel(picTop);
    lblFrameNo = new StateLabel(picTop);
    lblSaveAs = new QLabel(QStringLiteral("Save As:"), picTop);
    lblFileName = new QLabel(QStringLiteral("File Name:"), picTop);
    lblPlay = new QLabel(QStringLiteral("Play"), picTop);
    // The three links begin in the state that SetLinksShown later switches.
    lblSaveAs->setEnabled(false);
    lblFileName->setEnabled(false);
    lblPlay->setEnabled(false);
    cmdPreview = new QPushButton(QStringLiteral("Preview"), picTop);
    cmdPlay = new QPushButton(QStringLiteral("Start"), picTop);  // the step-through's idle caption
    cmdPlay->hide();
    CmdCancel = new QPushButton(QStringLiteral("Cancel"), picTop);
    PlaceTwips(CmdCancel, 135, 285, 1215, 360);
    CmdCancel->hide();
    // Hiding the parent keeps every control in it off the screen, whatever its own visible flag
    // says.
    picTop->hide();
}
