// The main window's routes to the player, the step-through and the half split.
#include "render/player_commands.h"

#include <QEvent>
#include <functional>

#include "render/preview_commands.h"
#include "render/split_in_half.h"
#include "render/step_through.h"
#include "shell/command_enabling.h"
#include "shell/frm_splitter.h"

namespace {

/// Refuses to close the window while a step-through runs.
class CloseGuard : public QObject {
public:
    // The window is the guard's parent as well as the object it watches, so Qt deletes the guard
    // with the window and f_ stays valid for as long as the filter is installed.
    explicit CloseGuard(frmSplitter& f) : QObject(&f), f_(f) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &f_ || event->type() != QEvent::Close) return false;
        if (!RefuseCloseWhileStepping(f_)) return false;
        // Both steps are needed: ignoring the event reports the close as refused, and returning
        // true keeps the event from reaching the window's own handler.
        event->ignore();
        return true;
    }

private:
    frmSplitter& f_;
};

// A toolbar button other than "PreviewTrimmed" first stops a step-through started there.
void OnToolButton(frmSplitter& f, const char* key, std::function<void()> action) {
    QAction* button = f.ToolButton(QString::fromLatin1(key));
    // A key without a button leaves nothing to connect and is passed over.
    if (!button) return;
    QObject::connect(button, &QAction::triggered, &f, [&f, action = std::move(action)] {
        // The toggle comes before the action, so the step-through has been told to stop by the
        // time the half split or a player starts.
        if (f.bPlayTrimmed) ToggleStepThrough(f);
        action();
    });
}

void PreviewTrimmedButton(frmSplitter& f) {
    f.bPlayTrimmed = true;
    DisableCommands(f);
    // Enabled again after DisableCommands, so that a second press can reach ToggleStepThrough
    // while the other commands are off.
    if (QAction* button = f.ToolButton(QStringLiteral("PreviewTrimmed"))) button->setEnabled(true);
    ToggleStepThrough(f);
}

}  // namespace

void ConnectPlayerCommands(frmSplitter& f) {
    f.cmdPlay->setText(QStringLiteral("Start"));  // the step-through's idle caption
    if (QAction* button = f.ToolButton(QStringLiteral("PreviewTrimmed")))
        QObject::connect(button, &QAction::triggered, &f, [&f] { PreviewTrimmedButton(f); });
    OnToolButton(f, "Half", [&f] { SplitInHalf(f); });
    OnToolButton(f, "Play", [&f] {
        // The toolbar button follows the state of the menu entry, which SaveCommand enables after
        // a save.
        if (f.mnuPlay->isEnabled()) PlaySavedFile(f);
    });
    OnToolButton(f, "PreviewFromDisk", [&f] {
        // The click goes through the button's own signal and so ends in the PreviewSource
        // connection made below.
        if (f.cmdPreview->isEnabled()) f.cmdPreview->click();
    });
    QObject::connect(f.mnuPlay, &QAction::triggered, &f, [&f] { PlaySavedFile(f); });
    QObject::connect(f.cmdPreview, &QPushButton::clicked, &f, [&f] { PreviewSource(f); });
    QObject::connect(f.cmdPlay, &QPushButton::clicked, &f, [&f] { ToggleStepThrough(f); });
    f.installEventFilter(new CloseGuard(f));
}
