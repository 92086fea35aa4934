// QvSplitter: open a movie, mark a start and an end frame, save the range as a new AVI file.
#include <QApplication>
#include <csignal>

#include "media/warm_up.h"
#include "shell/frm_splitter.h"

int main(int argc, char* argv[]) {
    // A write past the file size limit then fails with EFBIG and is reported, not fatal.
    std::signal(SIGXFSZ, SIG_IGN);
    // The media framework loads while the splash shows, so the first movie opens quickly.
    StartMediaWarmUp();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QvSplitter"));
    frmSplitter window;
    window.show();
    return QApplication::exec();
}
