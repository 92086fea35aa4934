// QvSplitter: open a movie, mark a start and an end frame, save the range as a new AVI file.
#include <QApplication>
#include <csignal>
#include <memory>

#include "app_identity.h"
#include "media/warm_up.h"
#include "shell/frm_splash.h"
#include "shell/frm_splitter.h"
#include "shell/startup.h"

int main(int argc, char* argv[]) {
    // A write past the file size limit then fails with EFBIG and is reported, not fatal.
    std::signal(SIGXFSZ, SIG_IGN);
    // The media framework loads while the splash shows, so the first movie opens quickly.
    StartMediaWarmUp();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QvSplitter"));
    SetDesktopIdentity(QStringLiteral("QvSplitter"));

    std::unique_ptr<frmSplitter> window;
    frmSplash splash;
    // Closing the splash, by its timer or otherwise, loads the main window.
    splash.onClosed = [&window] {
        window = std::make_unique<frmSplitter>();
        const QString program_folder = ProgramFolder();
        if (!LoadSplitter(*window, program_folder, OutputBaseFolder(program_folder))) {
            window.reset();
            QCoreApplication::exit(1);
        }
    };
    splash.show();
    const int status = QApplication::exec();
    window.reset();
    return status;
}
