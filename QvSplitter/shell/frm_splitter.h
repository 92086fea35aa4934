// The main window: holds the controls and the trim state of the open movie. The commands that
// work on them live beside it, in source/, render/ and shell/.
#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <memory>

#include "com/com_ptr.h"
#include "media/media_det.h"
#include "prompts/user_prompts.h"
#include "shell/window_parts.h"
#include "source/selection_history.h"

class KeyframeMarks;
class KeyframeReader;
class QvTick;

class frmSplitter : public QMainWindow {
    Q_OBJECT
public:
    /// Builds the window with its controls; `prompts` shows every modal exchange.
    explicit frmSplitter(UserPrompts* prompts = nullptr);
    ~frmSplitter() override;

    UserPrompts& Prompts() { return *prompts_; }
    /// The toolbar button with this key (its object name), or null.
    QAction* ToolButton(const QString& key) const;

    // Trim state of the open movie.
    QString sSourceFile;
    ComPtr<IMediaDet> oMediaDet;
    double dFrameRate = 0;
    double dPictureAspect = 0;  // width over height as shown; 0 when not known
    int32_t lFrameCount = 0;
    int32_t lStartFrame = 0;
    int32_t lEndFrame = 0;
    bool bFileLoaded = false;
    bool bHasAudio = false;
    bool bOpenFailed = false;
    bool bSnapshotPending = false;
    bool bDragStart = false;
    bool bDragEnd = false;
    int32_t lSaveCount = 0;
    bool bStepping = false;
    bool bStopStepping = false;
    bool bHideSelected = false;
    QString sTempDirectory;
    bool bAutoButton = false;
    bool bCancel = false;
    bool bPlayTrimmed = false;
    bool bOpening = false;                 // an Open is under way; another is refused until it ends
    SelectionHistory oSelectionHistory;    // the selection's past ranges, for undo and redo
    bool bHoldSelectionHistory = false;    // a change of several steps records only its end
    KeyframeReader* oKeyframes = nullptr;  // the open movie's keyframes, read in the background

    // Where the program lives and what start-up found there.
    QString sProgramFolder;       // companion tools and help files
    QString sOutputFolder;        // the default save folder
    QString sWinMediaEncoderDir;  // the Windows Media Encoder's folder, empty when absent
    QString sUserName;

    // Menus and toolbar.
    QToolBar* Toolbar1 = nullptr;
    QAction* mnuNew = nullptr;
    QMenu* mnuRecent = nullptr;  // File > Open Recent: the last ten movies
    QAction* mnuSave = nullptr;
    QAction* mnuPlay = nullptr;
    QAction* mnuPlaySelection = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuUndo = nullptr;
    QAction* mnuRedo = nullptr;
    QAction* mnuMarkStart = nullptr;
    QAction* mnuMarkEnd = nullptr;
    QAction* mnuPreviousKeyframe = nullptr;
    QAction* mnuNextKeyframe = nullptr;
    QMenu* mnuTools = nullptr;
    QAction* mnuHideSelected = nullptr;
    QAction* mnuBlank2 = nullptr;
    QAction* mnuBatchEncoder = nullptr;
    QAction* mnuCapture = nullptr;
    QAction* mnuConvert = nullptr;
    QAction* mnuIndeo = nullptr;
    QAction* mnuVirtualDub = nullptr;
    QAction* mnuWinMedia = nullptr;
    QAction* mnuHedrix = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuGenHelp = nullptr;
    QAction* mnuSupport = nullptr;
    QAction* mnuSpacer = nullptr;
    QAction* mnuAbout = nullptr;
    QWidget* picToolCaption = nullptr;
    QLabel* lblCounter = nullptr;

    // Information strip.
    QLabel* lblNet = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QFrame* picFPS = nullptr;
    QLabel* lblFPS = nullptr;
    QLabel* lblVideoStream = nullptr;
    QLabel* lblStreams = nullptr;
    QLabel* Label8 = nullptr;
    StateLabel* lblFPSValue = nullptr;
    StateLabel* lblVideoStreamValue = nullptr;
    StateLabel* lblStreamsValue = nullptr;
    StateLabel* lblFrameCount = nullptr;

    // Selected panel.
    QFrame* pnlPreview = nullptr;
    TwipsLabel* picPreview = nullptr;
    StateLabel* lblCurrentFrameValue = nullptr;
    StateLabel* lblCurrentTimeValue = nullptr;
    SelectionSlider* ctrlSlider = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QLabel* lblSelectedKey = nullptr;  // the keyframe badge beside the frame number

    // Start panel.
    QFrame* pnlStart = nullptr;
    QLabel* Label4 = nullptr;
    TwipsLabel* imgPreviewStart = nullptr;
    StateLabel* lblStartFrameValue = nullptr;
    StateLabel* lblStartTimeValue = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* txtStart = nullptr;
    QPushButton* cmdSelStart = nullptr;
    QPushButton* cmdStartUp = nullptr;
    QPushButton* cmdStartDown = nullptr;
    QFrame* picStartSlider = nullptr;
    QLabel* lblStartKey = nullptr;

    // End panel.
    QFrame* pnlEnd = nullptr;
    QLabel* Label5 = nullptr;
    TwipsLabel* imgPreviewStop = nullptr;
    StateLabel* lblStopFrameValue = nullptr;
    StateLabel* lblStopTimeValue = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* txtEnd = nullptr;
    QPushButton* cmdSetStop = nullptr;
    QPushButton* cmdEndUp = nullptr;
    QPushButton* cmdEndDown = nullptr;
    QFrame* picEndSlider = nullptr;
    QLabel* lblEndKey = nullptr;

    // Tick bar and position bar.
    QvTick* QvTick1 = nullptr;
    QWidget* PositionBar = nullptr;
    double PositionBarWidth = 0;  // twips
    TwipsLabel* imgSplitter = nullptr;
    TwipsLabel* imgSplitter2 = nullptr;
    TwipsLabel* lblSelected = nullptr;
    TwipsLabel* picSplitter = nullptr;
    TwipsLabel* picSplitter2 = nullptr;
    KeyframeMarks* picKeyframes = nullptr;

    // The hidden file strip: its labels serve as state.
    QWidget* picTop = nullptr;
    StateLabel* lblReadFileName = nullptr;
    StateLabel* lblWriteFileName = nullptr;
    StateLabel* lblPlaybackFileName = nullptr;
    StateLabel* lblFrameNo = nullptr;
    QLabel* lblSaveAs = nullptr;
    QLabel* lblFileName = nullptr;
    QLabel* lblPlay = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdPlay = nullptr;
    QPushButton* CmdCancel = nullptr;

    QTimer* tmrTimer = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void BuildToolbar();
    void BuildInformationStrip(QWidget* client);
    void BuildSelectedPanel(QWidget* client);
    void BuildStartPanel(QWidget* client);
    void BuildEndPanel(QWidget* client);
    void BuildPositionBar(QWidget* client);
    void BuildFileStrip(QWidget* client);

    QObject* source_events_ = nullptr;  // the controls' event filter
    std::unique_ptr<UserPrompts> own_prompts_;
    UserPrompts* prompts_;
};
