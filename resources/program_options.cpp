// The programs' command line (see program_options.h).
#include "program_options.h"

#include <cstdio>

#include "qv_version.h"

// Sorts the command line into files and options, and answers the lines that end the program at
// once. RawArguments supplies the list, ReadProgramOptions decides the action, and AnswerOptions
// prints and gives the exit status for any action but Run. The first problem found is kept while
// reading goes on, so a later --help or --version still wins over it.
ProgramOptions ReadProgramOptions(const QStringList& arguments, int max_files) {
    ProgramOptions options;
    bool options_end = false;
    for (const QString& argument : arguments) {
        // A lone "-" counts as a file, and so does everything after "--": the line "-- -h" gives
        // one file named "-h".
        const bool option = !options_end && argument.startsWith(u'-') && argument != u'-';
        if (!option) {
            options.files << argument;
        } else if (argument == QLatin1String("--")) {
            options_end = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            return {ProgramOptions::Action::Help, options.files, {}};
        } else if (argument == QLatin1String("-v") || argument == QLatin1String("--version")) {
            return {ProgramOptions::Action::Version, options.files, {}};
        } else if (options.problem.isEmpty()) {
            options.problem = "unknown option '" + argument + "'";
        }
    }
    // The number of files is judged only after the whole line is read, and an unknown option found
    // earlier keeps its own message.
    if (options.problem.isEmpty() && options.files.size() > max_files)
        options.problem = max_files == 0 ? QStringLiteral("no file is taken on the command line")
                                         : QStringLiteral("only one file can be opened at a time");
    if (!options.problem.isEmpty()) options.action = ProgramOptions::Action::Refuse;
    return options;
}

QStringList RawArguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int AnswerOptions(const ProgramOptions& options, const QString& app, const QString& usage) {
    switch (options.action) {
        case ProgramOptions::Action::Help:
            std::fputs(usage.toLocal8Bit().constData(), stdout);
            return 0;
        case ProgramOptions::Action::Version:
            std::printf("%s %s\n", app.toLocal8Bit().constData(), QV_VERSION);
            return 0;
        // Run would land here too and print an empty problem, so callers must handle it before
        // calling. Status 2 marks a refused command line.
        default:
            std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n",
                         app.toLocal8Bit().constData(), options.problem.toLocal8Bit().constData(),
                         app.toLocal8Bit().constData());
            return 2;
    }
}
