// The batch window: QvBatch started without arguments (as the Tools menu starts it). A list of
// movies, the range, the compressors with their About and Configure windows, the output
// folder, Start and Stop, and each file's progress and result.
#pragma once

#include <QWidget>
#include <memory>

#include "batch_runner.h"
#include "codec-component/trellon.h"
#include "com/com_ptr.h"
#include "cut_file.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class UserPrompts;

class frmBatch : public QWidget {
public:
    explicit frmBatch(UserPrompts& prompts, QWidget* parent = nullptr);
    ~frmBatch() override;

    /// Adds a movie to the list (twice is once).
    void AddFile(const QString& path);

    QListWidget* lstFiles = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdRemove = nullptr;
    QLineEdit *txtStart = nullptr, *txtEnd = nullptr, *txtOutputDir = nullptr;
    QComboBox *cboHalf = nullptr, *cboVideo = nullptr, *cboAudio = nullptr;
    QPushButton *cmdVideoAbout = nullptr, *cmdVideoConfig = nullptr;
    QPushButton *cmdAudioAbout = nullptr, *cmdAudioConfig = nullptr;
    QPushButton* cmdBrowse = nullptr;  ///< chooses the output folder
    QCheckBox* chkForce = nullptr;
    /// The program that runs each cut; empty: this program.
    QString sWorkerProgram;
    QPushButton *cmdStart = nullptr, *cmdStop = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QGridLayout* BuildForm();
    void BrowseClicked();
    void FillCodecs(QComboBox* box, int category);
    void EnableCodecButtons();
    void ShowCodecWindow(QComboBox* box, bool configure);
    void AddClicked();
    void StartClicked();
    void StopClicked();
    void ShowState(int index, const QString& state);
    void Finished();
    bool Check(bool ok, const QString& message);

    UserPrompts& prompts_;
    ComPtr<ITrellonObj> trellon_;
    std::unique_ptr<BatchRun> run_;
};
