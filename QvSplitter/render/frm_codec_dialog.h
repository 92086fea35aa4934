// The codec selection dialog: lists the compressors through a hosted Trellon control, offers
// their about and settings windows, and splices the chosen ones into the render graph.
#pragma once

#include <QDialog>
#include <functional>

#include "codec-component/trellon.h"
#include "com/com_ptr.h"
#include "com/control_site.h"

class QCheckBox;
class QFrame;
class QLabel;
class QListWidgetItem;
class QListWidget;
class QPushButton;
class QTabBar;
class QTextEdit;
class UserPrompts;

/// The settings key of the information text's check box.
inline constexpr const char* kHideCodecMsgKey = "Init/HideCodecMsg";
/// The settings keys of the codecs chosen at the last save (their identifiers; empty: none).
inline constexpr const char* kVideoCodecKey = "Codecs/Video";
inline constexpr const char* kAudioCodecKey = "Codecs/Audio";

class frmCodecDialog : public QDialog {
    Q_OBJECT
public:
    /// Shows the dialog modally over `owner` with the render graph; false when the user
    /// cancelled (or declined to choose again after a failed insertion). `copy_plan` gives the
    /// line shown under the lists while direct stream copy is the video choice.
    static bool Popup(IUnknown* pGraph, QWidget* owner, UserPrompts& prompts,
                      std::function<QString()> copy_plan = {});

    /// The identifier of the selected entry: 1 video list, 2 audio list, 0 the current tab's.
    QString GetSelectedItemGuid(int category) const;

    // Fields that keep their values from one showing to the next.
    static inline bool bCodecCancelled = false;
    static inline bool bInsertFailed = false;
    static inline bool bVideoCopied = false;  // the last OK chose direct stream copy for video

    QTextEdit* Text1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QFrame* FrameCodecs = nullptr;
    QTabBar* TabStripCodecs = nullptr;
    QListWidget* ListVideoCodecs = nullptr;
    QListWidget* ListAudioCodecs = nullptr;
    QLabel* lblCopyNote = nullptr;  // why the shown copy entry is off, or how a copy splits
    QPushButton* CmdAbout = nullptr;
    QPushButton* CmdConfig = nullptr;
    QPushButton* CmdOK = nullptr;
    QPushButton* CmdCancel = nullptr;

protected:
    void done(int result) override;
    /// Escape leaves as Cancel does.
    void reject() override;

private:
    frmCodecDialog(QWidget* owner, UserPrompts& prompts);
    void Load();
    void ApplyLayout();
    void ListCodecs();
    void CodecListed(const QString& name, BSTR guid, LONG category);
    void SelectKeptChoice(QListWidget* list, IStringList* guids, const char* key);
    bool UncompressedAgreed();
    void EnableAboutConfigButtons();
    void OfferCopy(QListWidgetItem* item, LONG kind);
    void ShowCopyNote();
    bool ChoseCopy(int category) const;
    void ShowCodecWindow(bool configure);
    void Ok();
    void Cancel();

    UserPrompts& prompts_;
    std::function<QString()> copy_plan_;
    QString copy_refused_[2];  // why the video (0) and the audio (1) copy entries are off
    com::ControlSite trellon_site_;
    ComPtr<ITrellonObj> trellon_;
};
