// The Help menu's commands.
#include "shell/help_windows.h"

#include "shell/frm_about.h"
#include "shell/frm_help.h"
#include "shell/frm_splitter.h"
#include "shell/frm_support.h"
#include "shell/install_layout.h"
#include "source/file_helpers.h"

namespace {

// One help window, kept beside the main window and reused.
frmHelp& HelpWindow(frmSplitter& f) {
    // The search goes by type and object name among direct children, so reuse depends on the help
    // window carrying this name. A new one gets the main window as parent, which then owns it.
    auto* help = f.findChild<frmHelp*>(QStringLiteral("frmHelp"), Qt::FindDirectChildrenOnly);
    if (!help) help = new frmHelp(&f);
    return *help;
}

void ShowHelpFile(frmSplitter& f, const QString& path) {
    frmHelp& help = HelpWindow(f);
    help.ShowFile(path);
    // show() alone would leave an already open window behind others, hence the raise and
    // activation.
    help.show();
    help.raise();
    help.activateWindow();
}

}  // namespace

QString GeneralHelpPath(const frmSplitter& f) {
    return HelpFolder(f.sProgramFolder) + u'/' + QLatin1String(kGeneralHelpPage);
}

QString TutorialPath(const frmSplitter& f) {
    return HelpFolder(f.sProgramFolder) + QStringLiteral("/QvSplitterTutor.html");
}

void ShowGeneralHelp(frmSplitter& f) { ShowHelpFile(f, GeneralHelpPath(f)); }

void ShowTutorial(frmSplitter& f) {
    if (FileExists(TutorialPath(f))) ShowHelpFile(f, TutorialPath(f));
}

void ShowSupport(frmSplitter& f) {
    // Capturing f by reference works because exec() blocks here until the support window closes,
    // so the callback can't outlive this call.
    frmSupport support(&f, [&f] { ShowTutorial(f); });
    support.exec();
}

void ShowAbout(frmSplitter& f) {
    frmAbout about(&f);
    about.exec();
}
