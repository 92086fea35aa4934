// QvSplitter: open a movie, mark a start and an end frame, save the range as a new AVI file.
#include <QApplication>

#include "shell/frm_splitter.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QvSplitter"));
    frmSplitter window;
    window.show();
    return QApplication::exec();
}
