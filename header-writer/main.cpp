// Hedrix: shows the two video codes of an AVI file and rewrites them in place.
#include <QApplication>
#include <csignal>

#include "app_identity.h"
#include "frm_header_writer.h"
#include "program_options.h"
#include "usage_text.h"
#include "user_prompts.h"

int main(int argc, char* argv[]) {
    const QString app_name = QStringLiteral("Hedrix");
    // --help and --version answer before any window, so they work without a display too.
    const ProgramOptions early = ReadProgramOptions(RawArguments(argc, argv), 0);
    if (early.action == ProgramOptions::Action::Help ||
        early.action == ProgramOptions::Action::Version)
        return AnswerOptions(early, app_name, QString::fromUtf8(kUsageText));

    // A write past the file size limit then fails with EFBIG and is reported, not fatal.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(app_name);
    SetDesktopIdentity(app_name);
    const ProgramOptions options = ReadProgramOptions(QApplication::arguments().mid(1), 0);
    if (options.action != ProgramOptions::Action::Run)
        return AnswerOptions(options, app_name, QString::fromUtf8(kUsageText));
    hedrix::DialogPrompts prompts;
    hedrix::frmHeaderWriter form(prompts);
    prompts.SetParent(&form);
    form.show();
    return QApplication::exec();
}
