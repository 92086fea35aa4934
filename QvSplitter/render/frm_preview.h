// The preview player window: plays one movie file with play, pause, stop, volume, balance,
// three speeds and a small information panel. Its routines live in preview_player.*.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <array>

#include "com/com_ptr.h"
#include "media/playback/playback.h"

class frmPreview : public QMainWindow {
    Q_OBJECT
public:
    /// Builds the window as loading it does: 5625 x 5670 twips, centred, normal speed.
    explicit frmPreview(QWidget* parent = nullptr);
    ~frmPreview() override;

    QString sFileName;
    double dDuration = 0;
    double dStartPosition = 0;
    double dStopPosition = 0;  // where playing stops, in seconds; 0: at the end
    double dRate = 0;
    bool bPlaying = false;
    ComPtr<IPlaybackControl> oMediaControl;
    ComPtr<IBasicAudio> oBasicAudio;
    ComPtr<IVideoWindow> oVideoWindow;
    ComPtr<IMediaEvent> oMediaEvent;
    ComPtr<IMediaPosition> oMediaPosition;

    QWidget* picVideoWindow = nullptr;
    QWidget* Picture1 = nullptr;
    QToolButton* cmdPlay = nullptr;
    QToolButton* cmdPause = nullptr;
    QToolButton* cmdStop = nullptr;
    QToolButton* cmdExit = nullptr;
    QSlider* slPosition = nullptr;  // the seek bar beside the buttons, in milliseconds
    QWidget* Picture2 = nullptr;
    QSlider* slVolume = nullptr;
    QSlider* slBalance = nullptr;
    QLineEdit* txtDuration = nullptr;
    QLineEdit* txtElapsed = nullptr;
    QLineEdit* txtRate = nullptr;
    QLabel* Label3 = nullptr;  // width in pixels
    QLabel* Label5 = nullptr;  // height in pixels
    std::array<QRadioButton*, 3> optPlaybackRate{};
    QPushButton* Command1 = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuControls = nullptr;
    QTimer* tmrTimer = nullptr;
    QTimer* tmrStopAt = nullptr;  // watches for dStopPosition while it is set

    /// The outer size in twips, as the window's rules set it.
    void SetOuterSizeTwips(int width_twips, int height_twips);
    int OuterWidthTwips() const;
    int OuterHeightTwips() const;
    /// Top = screen height / 2 - window height / 2, left likewise.
    void CentreOnScreen();

signals:
    /// The window was closed (unloaded).
    void Unloaded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildBar(QWidget* client);
    void BuildControlsPanel(QWidget* client);
    QGroupBox* BuildSliderFrame(const QString& title, QSlider*& slider, int minimum, int maximum,
                                const QString& low, const QString& high);
    QGroupBox* BuildInformationFrame();
    void BuildMenus();
    void DockBar();
};
