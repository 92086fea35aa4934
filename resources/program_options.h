// The command line the desktop programs take: --help, --version, and the files to open.
#pragma once

#include <QString>
#include <QStringList>

struct ProgramOptions {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    QStringList files;
    QString problem;  ///< why the line is refused
};

/// Reads the arguments after the program's name. "--" ends the options; "-h"/"--help" and
/// "-v"/"--version" win over anything else; another option, or more than `max_files` files,
/// refuses the line.
ProgramOptions ReadProgramOptions(const QStringList& arguments, int max_files);

/// The arguments after the program's name, as the system passed them.
QStringList RawArguments(int argc, char* argv[]);

/// Prints the help (`usage`), the version or the problem for `app`; gives the exit status.
int AnswerOptions(const ProgramOptions& options, const QString& app, const QString& usage);
