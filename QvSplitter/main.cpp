// QvSplitter: open a movie, mark a start and an end frame, save the range as a new AVI file.
#include <QApplication>
#include <QFileInfo>
#include <csignal>
#include <memory>

#include "app_identity.h"
#include "media/warm_up.h"
#include "program_options.h"
#include "shell/frm_splash.h"
#include "shell/frm_splitter.h"
#include "shell/startup.h"
#include "source/open_movie.h"
#include "usage_text.h"

int main(int argc, char* argv[]) {
    const QString app_name = QStringLiteral("QvSplitter");
    // --help and --version answer before any window, so they work without a display too.
    const ProgramOptions early = ReadProgramOptions(RawArguments(argc, argv), 1);
    if (early.action == ProgramOptions::Action::Help ||
        early.action == ProgramOptions::Action::Version)
        return AnswerOptions(early, app_name, QString::fromUtf8(kUsageText));

    // A write past the file size limit then fails with EFBIG and is reported, not fatal.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(app_name);
    SetDesktopIdentity(app_name);
    // Qt has taken its own options out by now; what is left is ours.
    const ProgramOptions options = ReadProgramOptions(QApplication::arguments().mid(1), 1);
    if (options.action != ProgramOptions::Action::Run)
        return AnswerOptions(options, app_name, QString::fromUtf8(kUsageText));
    const QString movie =
        options.files.isEmpty() ? QString() : QFileInfo(options.files[0]).absoluteFilePath();
    // The media framework loads while the splash shows, so the first movie opens quickly.
    StartMediaWarmUp();

    std::unique_ptr<frmSplitter> window;
    frmSplash splash;
    // Closing the splash, by its timer or otherwise, loads the main window.
    splash.onClosed = [&window, &movie] {
        window = std::make_unique<frmSplitter>();
        const QString program_folder = ProgramFolder();
        if (!LoadSplitter(*window, program_folder, OutputBaseFolder(program_folder))) {
            window.reset();
            QCoreApplication::exit(1);
            return;
        }
        if (!movie.isEmpty()) OpenMovieFile(*window, movie);
    };
    splash.show();
    const int status = QApplication::exec();
    window.reset();
    return status;
}
