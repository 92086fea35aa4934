// The main window's load sequence, in its order; from the position bar on, the first step that
// fails ends the load quietly.
#include "shell/startup.h"

#include <pwd.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include "endpoints.h"
#include "shell/frm_splitter.h"
#include "shell/install_layout.h"
#include "shell/layout_pass.h"
#include "shell/remembered_choices.h"
#include "shell/settings.h"
#include "shell/shell_files.h"
#include "shell/tools.h"
#include "source/file_helpers.h"

namespace {

// Brings the main window from built to usable, and supplies the paths and texts the start needs.
// LoadSplitter runs the steps on one frmSplitter: settings that shape the window come first, then
// the write test, which can end the load before anything is shown. Only then is the window placed
// and shown, the tools and recent files listed, and the layout pass run over the result. The
// output paths derive from the base folder the caller passes in.
const QString kApp = QStringLiteral("QvSplitter");

// The registry gives the folder, but the menu entry appears only if the program is really in it.
// The folder is cleared otherwise, so a non-empty sWinMediaEncoderDir means the encoder was found.
void FindWindowsMediaEncoder(frmSplitter& f) {
    f.sWinMediaEncoderDir =
        RegistryGetKeyValue(registry::Hive::LocalMachine,
                            QStringLiteral("SOFTWARE\\Microsoft\\Windows Media\\Encoder\\"),
                            QStringLiteral("InstallDir"))
            .toString();
    const bool present = FileExists(f.sWinMediaEncoderDir + QStringLiteral("/WMEnc"));
    f.mnuWinMedia->setVisible(present);
    if (!present) f.sWinMediaEncoderDir.clear();
}

void SetUpToolbar(frmSplitter& f) {
    f.ToolButton(QStringLiteral("Stop"))->setVisible(false);
    f.ToolButton(QStringLiteral("Half"))->setEnabled(false);
    f.ToolButton(QStringLiteral("PreviewTrimmed"))->setEnabled(false);
    f.Toolbar1->setVisible(true);
    f.picTop->hide();
}

// Only "True", in any letter case, hides the panel; a missing or different value shows it. The
// caption is set at once because ToggleSelectedPanel takes its direction from it.
void ReadPanelSetting(frmSplitter& f) {
    f.bHideSelected = GetSetting(kApp, QStringLiteral("Init"), QStringLiteral("HideSelected"),
                                 QStringLiteral("False"))
                          .compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    ShowPanelCaption(f);
}

// Any non-empty text proves the store takes writes; a store that cannot be written reads
// back empty.
bool SettingsWritable() {
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp =
        now.toString(QStringLiteral("yyyy-MM-dd")) + now.toString(QStringLiteral("HH:mm:ss"));
    SaveSetting(kApp, QStringLiteral("Startup"), QStringLiteral("Init"), stamp);
    return !GetSetting(kApp, QStringLiteral("Startup"), QStringLiteral("Init")).isEmpty();
}

// The design size, 9600 x 7200 twips outside, in the middle of the screen.
void CentreAtDesignSize(frmSplitter& f) {
    const QRect outer = f.frameGeometry(), inner = f.geometry();
    // 9600 x 7200 twips is 640 x 480 pixels. The frame is subtracted because resize sets the inner
    // size: with a frame of 16 x 39 the inner size is 624 x 441.
    f.resize(9600 / 15 - (outer.width() - inner.width()),
             7200 / 15 - (outer.height() - inner.height()));
    if (QScreen* screen = f.screen()) {
        const QRect area = screen->geometry();
        const QSize size = f.frameGeometry().size();
        // The screen's own origin is added so that the window lands on the right monitor. On a
        // screen 1920 wide starting at 0, a 640-wide window goes to x = 640.
        f.move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
    }
}

// The size and place of the last run when there is one.
void SizeAndPlace(frmSplitter& f, const QString& output_base) {
    if (!RestoreWindowPlace(f)) CentreAtDesignSize(f);
    f.sOutputFolder = output_base + QStringLiteral("/Output");
    // Creates any missing parent folders too, and an existing folder is no error.
    QDir().mkpath(f.sOutputFolder);
    const QString output_file = f.sOutputFolder + QStringLiteral("/Output.avi");
    // Playback and writing start out naming the same file.
    f.lblPlaybackFileName->setText(output_file);
    f.lblWriteFileName->setText(output_file);
}

// With no movie loaded, only opening one is possible. The recent-file entries also depend on
// mnuNew being enabled.
void InitialCommandState(frmSplitter& f) {
    f.PositionBar->setEnabled(false);
    f.mnuNew->setEnabled(true);
    f.mnuSave->setEnabled(false);
    f.ToolButton(QStringLiteral("SaveAs"))->setEnabled(false);
    f.mnuPlay->setEnabled(false);
    f.ToolButton(QStringLiteral("Play"))->setEnabled(false);
    f.lblSaveAs->setEnabled(false);
    f.lblPlay->setEnabled(false);
    f.lblFileName->setEnabled(true);
}

}  // namespace

QString VersionText() {
    return QStringLiteral("%1.%2.%3")
        .arg(QV_VERSION_MAJOR)
        .arg(QV_VERSION_MINOR)
        .arg(QV_VERSION_PATCH);
}

QString WindowCaption() {
    return QStringLiteral("Qv Rerevero and Rozodez - Full Version ") + VersionText();
}

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

// The folder's layout and its writability are tested separately and handed to OutputBaseFor,
// together with the folder in the user's data location as the alternative.
QString OutputBaseFolder(const QString& program_folder) {
    const QFileInfo folder(program_folder);
    return OutputBaseFor(program_folder, IsPortableLayout(program_folder),
                         folder.isDir() && folder.isWritable(),
                         QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/QvSplitter"));
}

QString LoginName() {
    // The effective user is looked up, since that is the account whose rights apply to file
    // access. The environment variable serves only when the account has no password entry.
    if (const passwd* entry = getpwuid(geteuid())) return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QString RightsMessage(const QString& user) {
    // Empty entries become blank lines in the joined text, and the leading spaces shift the first
    // and last lines to the right.
    const QStringList lines = {
        QString(69, u' ') + QStringLiteral("ERROR!"),
        QString(),
        QStringLiteral("   ") + user +
            QStringLiteral(" does not have sufficient rights to access the system registry on "
                           "this computer.    "),
        QString(),
        QStringLiteral("If you believe that you have received this message in error, please "
                       "log on as an administrator"),
        QStringLiteral("of this computer and add the user name: ") + user +
            QStringLiteral("to the administrator group, or ask your"),
        QStringLiteral("System Administrator to do so."),
        QString(),
        QString(),
        QString(53, u' ') + QStringLiteral("Qv, Rerevero will now terminate."),
    };
    return lines.join(u'\n');
}

bool LoadSplitter(frmSplitter& f, const QString& program_folder, const QString& output_base) {
    f.sProgramFolder = program_folder;
    FindWindowsMediaEncoder(f);
    SetUpToolbar(f);
    ReadPanelSetting(f);
    // The pixel sizes are multiplied by 15 to give twips, so the button keeps its size and only
    // its position is set.
    PlaceTwips(f.CmdCancel, 135, 285, f.CmdCancel->width() * 15.0, f.CmdCancel->height() * 15.0);
    f.CmdCancel->hide();
    f.sUserName = LoginName();
    // Tested before show(), so a failed start displays the message without the main window.
    if (!SettingsWritable()) {
        f.Prompts().Message(RightsMessage(f.sUserName), PromptIcon::Critical);
        return false;
    }
    SizeAndPlace(f, output_base);
    InitialCommandState(f);
    f.show();
    f.sTempDirectory = GetTempFolder();
    // The closing slash lets a file name be appended directly. An empty folder stays empty,
    // because DeleteSnapshot takes that to mean there is none.
    if (!f.sTempDirectory.isEmpty() && !f.sTempDirectory.endsWith(u'/')) f.sTempDirectory += u'/';
    ShowInstalledTools(f);
    ShowRecentFiles(f);
    f.setWindowTitle(WindowCaption());
    // Runs last, when the panel setting, the window's size and the toolbar's visibility are
    // settled, since the pass measures all three.
    LayoutPass(f);
    return true;
}
