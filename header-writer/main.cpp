// Hedrix: shows the two video codes of an AVI file and rewrites them in place.
#include <QApplication>
#include <csignal>

#include "app_identity.h"
#include "frm_header_writer.h"
#include "user_prompts.h"

int main(int argc, char* argv[]) {
    // A write past the file size limit then fails with EFBIG and is reported, not fatal.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hedrix"));
    SetDesktopIdentity(QStringLiteral("Hedrix"));
    hedrix::DialogPrompts prompts;
    hedrix::frmHeaderWriter form(prompts);
    prompts.SetParent(&form);
    form.show();
    return QApplication::exec();
}
