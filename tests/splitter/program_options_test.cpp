// The programs' command line: the rule, and the built programs answering --help and --version
// without a display.
#include "program_options.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "qv_version.h"

namespace {

using Action = ProgramOptions::Action;

// The status stays -1 when a program gives no answer in time, so a run that hangs or doesn't start
// can't pass for one of the exit codes the tests expect, 0 or 2.
struct Answer {
    int status = -1;
    QString out;
    QString err;
};

// Runs a built program with no display at all: nothing may need one before it answers.
Answer RunProgram(const char* program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the child's copy of the environment loses these variables. The test process keeps its
    // own display settings, and the child still gets the rest, such as its library paths.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QString::fromLatin1(program), arguments);
    // This is also false when the program couldn't be started. A program still running after 20
    // seconds is killed and then waited for, so that no process outlives the test.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

}  // namespace

TEST(ProgramOptionsTest, ReadsTheLine) {
    // A bare "--" ends the options, so what follows is a file even if it starts with a dash, while
    // a lone "-" is a file too. A request for help or the version wins over an unknown option
    // before it: "--bogus --version" is Version, not Refuse.
    const struct {
        QStringList arguments;
        int max_files;
        Action action;
        QStringList files;
    } cases[] = {
        {{}, 1, Action::Run, {}},
        {{"movie.avi"}, 1, Action::Run, {"movie.avi"}},
        {{"-"}, 1, Action::Run, {"-"}},
        {{"--", "-odd name.avi"}, 1, Action::Run, {"-odd name.avi"}},
        {{"--help"}, 1, Action::Help, {}},
        {{"a.avi", "-h"}, 1, Action::Help, {"a.avi"}},
        {{"--bogus", "--version"}, 1, Action::Version, {}},
        {{"-v"}, 0, Action::Version, {}},
        {{"--", "--help"}, 1, Action::Run, {"--help"}},
        {{"--bogus"}, 1, Action::Refuse, {}},
        {{"a.avi", "b.avi"}, 1, Action::Refuse, {"a.avi", "b.avi"}},
        {{"a.avi"}, 0, Action::Refuse, {"a.avi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramOptions options = ReadProgramOptions(c.arguments, c.max_files);
        EXPECT_EQ(options.action, c.action);
        EXPECT_EQ(options.files, c.files);
        // A problem text belongs to Refuse alone; the other actions must leave it empty.
        EXPECT_EQ(options.problem.isEmpty(), c.action != Action::Refuse);
    }
    EXPECT_EQ(ReadProgramOptions({"--bogus"}, 1).problem, "unknown option '--bogus'");
}

TEST(ProgramOptionsTest, ProgramsAnswerWithoutAWindow) {
    for (const char* program : {QVSPLITTER_PATH, HEDRIX_PATH}) {
        SCOPED_TRACE(program);
        const QString name = QString::fromLatin1(program).section(u'/', -1);
        const Answer help = RunProgram(program, {"--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.startsWith("Usage: " + name + " [OPTION]..."))
            << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("--version"));
        const Answer version = RunProgram(program, {"--version"});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, name + " " + QV_VERSION + "\n");
        EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
    }
}

TEST(ProgramOptionsTest, ProgramsRefuseAnUnknownOption) {
    for (const char* program : {QVSPLITTER_PATH, HEDRIX_PATH}) {
        SCOPED_TRACE(program);
        // Qt's own "-platform offscreen" pair comes first, and the refusal still has to name the
        // option after it.
        const Answer answer = RunProgram(program, {"-platform", "offscreen", "--frobnicate"});
        EXPECT_EQ(answer.status, 2);
        EXPECT_TRUE(answer.out.isEmpty());
        EXPECT_TRUE(answer.err.contains("unknown option '--frobnicate'"))
            << answer.err.toStdString();
    }
}
