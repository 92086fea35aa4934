// QvBatch and the files around its outputs: links and other users' files are never written
// through, the input is never replaced, two runs on one output give one whole cut, signals and
// a dying parent leave nothing behind, and an output that cannot be written says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <thread>

#include "batch_process.h"
#include "child_process.h"
#include "file_contents.h"
#include "saved_file.h"
#include "small_disk.h"

using render_test::FrameRun;
using render_test::ReadSavedFile;

namespace {

// The processes whose parent is `parent`, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    // Each numbered folder of /proc is one process, and its stat file gives the parent. The result
    // is a snapshot: a child started later is not in it.
    while (it.hasNext()) {
        QString stat = QString::fromLatin1(FileBytes(it.next() + "/stat"));
        // The command name stands in parentheses and may itself hold spaces or parentheses, so the
        // text is split only after the last one. From "12 (a b) S 7 ..." that leaves "S 7 ...",
        // where field 0 is the state and field 1 the parent, 7.
        QStringList fields = stat.mid(stat.lastIndexOf(u')') + 2).split(u' ');
        // Folders of /proc that are not processes give no second field here, and the size check
        // keeps them from being indexed.
        if (fields.size() > 1 && fields[1].toInt() == parent)
            children.push_back(it.fileName().toInt());
    }
    return children;
}

// A killed process stays in /proc as a zombie, state Z, until its new parent collects it, and that
// can take long or not happen at all in a container. A zombie runs no code and holds no files, so
// it counts as ended just like one whose stat is empty.
bool Gone(pid_t pid) {
    QByteArray stat = FileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

// The two folders are made anew for each test. `dir` takes the outputs and is compared entry by
// entry with what should be there, so link targets and extra inputs that would upset that
// comparison go in `other`.
class BatchOutput : public ::testing::Test {
protected:
    QString Out(const QString& name) const { return dir.filePath(name); }
    QString Elsewhere(const QString& name) const { return other.filePath(name); }
    QTemporaryDir dir, other;
};

TEST_F(BatchOutput, InputReachedByAnyNameIsNeverReplaced) {
    const QString input = Out("in.avi");
    ASSERT_TRUE(QFile::copy(Movie(TestMovie::VideoOnly), input));
    const QByteArray original = FileBytes(input);
    ASSERT_TRUE(QFile::link(input, Out("link.avi")));
    // A hard link is a second name for the same inode with no link to resolve, so comparing
    // resolved paths cannot find it; only the file's identity can.
    ASSERT_EQ(link(input.toLocal8Bit().constData(), Out("hard.avi").toLocal8Bit().constData()), 0);
    // The link leads back to its own folder, so dirlink/in.avi is in.avi again, spelt through a
    // linked folder rather than a linked file.
    ASSERT_TRUE(QFile::link(dir.path(), Out("dirlink")));
    // The aliases are tried on both sides, because the check has to hold whether the output or the
    // input is the indirect name.
    struct Case {
        QString input, output;
    } cases[] = {{input, Out("dirlink/in.avi")},
                 {input, Out("link.avi")},
                 {input, Out("hard.avi")},
                 {Out("link.avi"), input},
                 {Out("dirlink/in.avi"), input}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.input + " to " + c.output).toStdString());
        // --force takes away the plain refusal to replace an existing file, so status 1 can only
        // come from the comparison with the input.
        BatchResult r = RunBatch({"--force", "--end", "10", "-o", c.output, c.input});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains("the output would replace the input")) << r.err.toStdString();
        EXPECT_EQ(FileBytes(input), original);
    }
    // The exact listing also shows that the refused runs left no partial file beside the input.
    EXPECT_EQ(FolderEntries(dir.path()),
              (QStringList{"dirlink", "hard.avi", "in.avi", "link.avi"}));
}

TEST_F(BatchOutput, LinksAtTheOutputAreReplacedOnlyWithForceAndNeverFollowed) {
    const QString secret = Elsewhere("secret"), nothing = Elsewhere("nothing");
    ASSERT_TRUE(WriteFileBytes(secret, "secret"));
    struct Case {
        const char* name;
        QString points_to;
        bool force;
    } cases[] = {{"dangling link", nothing, false},
                 {"link to a file", secret, false},
                 {"dangling link, --force", nothing, true},
                 {"link to a file, --force", secret, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString output = Out("cut.avi");
        // Removing a link removes the link and not its target. The case before leaves either its
        // link or, with --force, a written movie, and QFile::link needs the name to be free.
        QFile::remove(output);
        ASSERT_TRUE(QFile::link(c.points_to, output));
        QStringList args = {"--end", "10", "-o", output, Movie(TestMovie::VideoOnly)};
        if (c.force) args.prepend("--force");
        BatchResult r = RunBatch(args);
        EXPECT_EQ(r.status, c.force ? 0 : 1) << r.err.toStdString();
        // A refused run leaves the link as it was; a forced run puts a regular file in its place.
        // A link still there after --force would mean the movie had been written to the target.
        EXPECT_EQ(QFileInfo(output).isSymLink(), !c.force);
        if (c.force) {
            EXPECT_EQ(ReadSavedFile(output.toStdString()).frames, FrameRun(0, 10));
        } else {
            EXPECT_TRUE(r.err.contains("exists; not replaced (use --force)"));
        }
        // Following the link would show here: the first target would lose its text, or the second,
        // which does not exist, would be created.
        EXPECT_EQ(FileBytes(secret), "secret");
        EXPECT_FALSE(QFileInfo::exists(nothing));
        EXPECT_EQ(FolderEntries(dir.path()), QStringList{"cut.avi"});
    }
}

TEST_F(BatchOutput, AnotherUsersFilesInASharedFolderAreLeftAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's files";
    const QString shared = Out("shared");
    ASSERT_TRUE(QDir().mkdir(shared));
    // 01777 is the mode of /tmp: everyone may create files, and the sticky bit lets only a file's
    // owner, the folder's owner or root rename or remove it.
    ASSERT_EQ(chmod(shared.toLocal8Bit().constData(), 01777), 0);
    const QString secret = Elsewhere("secret");
    ASSERT_TRUE(WriteFileBytes(secret, "secret"));
    // The other user's: a download in progress where an old QvBatch put its partial file,
    // open to everyone, and a link at an output name.
    const QString download = shared + "/in_cut.avi.part", planted = shared + "/x_cut.avi";
    ASSERT_TRUE(WriteFileBytes(download, "download"));
    ASSERT_EQ(chmod(download.toLocal8Bit().constData(), 0666), 0);
    ASSERT_TRUE(QFile::link(secret, planted));
    // lchown changes the link itself. chown would follow `planted` and hand the secret file to the
    // other user instead.
    for (const QString& path : {download, planted})
        ASSERT_EQ(lchown(path.toLocal8Bit().constData(), kNobody, kNobody), 0);
    const QString input = Out("in.avi");
    ASSERT_TRUE(QFile::copy(Movie(TestMovie::VideoOnly), input));

    // The output name in_cut.avi is free here and only in_cut.avi.part is taken, so the cut has to
    // succeed without --force and without using that name for its own data.
    BatchResult cut = RunBatch({"--end", "10", "--output-dir", shared, input});
    EXPECT_EQ(cut.status, 0) << cut.err.toStdString();
    // The same output is tried without and then with --force. The refusal has to come first, since
    // the forced run replaces the link that it is about.
    BatchResult refused = RunBatch({"--end", "10", "-o", planted, input});
    EXPECT_EQ(refused.status, 1);
    BatchResult forced = RunBatch({"--force", "--end", "10", "-o", planted, input});
    EXPECT_EQ(forced.status, 0) << forced.err.toStdString();

    EXPECT_EQ(FileBytes(download), "download");
    // The owner is checked as well as the bytes, because a file removed and written again with the
    // same text would belong to root.
    EXPECT_EQ(QFileInfo(download).ownerId(), kNobody);
    EXPECT_EQ(FileBytes(secret), "secret");
    EXPECT_FALSE(QFileInfo(planted).isSymLink());
    EXPECT_EQ(FolderEntries(shared), (QStringList{"in_cut.avi", "in_cut.avi.part", "x_cut.avi"}));
    for (const char* name : {"in_cut.avi", "x_cut.avi"})
        EXPECT_EQ(ReadSavedFile((shared + "/" + name).toStdString()).frames, FrameRun(0, 10));
}

TEST_F(BatchOutput, TwoRunsOnOneOutputGiveOneWholeCut) {
    const QString output = Out("both.avi");
    QProcess runs[2];
    // The runs cut frames 0 to 29 and 40 to 69. The ranges share no frame, so the frames in the
    // output tell which run wrote it, and a mixture of both would match neither.
    const int starts[2] = {0, 40};
    for (int i = 0; i < 2; ++i)
        runs[i].start(QStringLiteral(QVBATCH_PATH),
                      {"--start", QString::number(starts[i]), "--end",
                       QString::number(starts[i] + 30), "-o", output, Movie(TestMovie::Avi)});
    int winner = -1, losers = 0;
    for (int i = 0; i < 2; ++i) {
        // Both processes are already running, so waiting for them in turn does not put one after
        // the other.
        ASSERT_TRUE(runs[i].waitForFinished(120000));
        QString err = QString::fromUtf8(runs[i].readAllStandardError());
        if (runs[i].exitCode() == 0) {
            winner = i;
        } else {
            ++losers;
            EXPECT_TRUE(err.contains("not replaced")) << err.toStdString();
        }
    }
    ASSERT_NE(winner, -1);
    // If both runs reported success, one would have replaced the other's file unasked; `losers`
    // would then be 0 and this fails.
    EXPECT_EQ(losers, 1);
    // FrameRun takes a first frame and a count, so if the second run wins the file must hold
    // frames 40 to 69.
    EXPECT_EQ(ReadSavedFile(output.toStdString()).frames, FrameRun(starts[winner], 30));
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"both.avi"});
}

// The long movie twice: a batch that cuts in worker processes (a batch of one cuts in the
// program itself).
QStringList TwoLongCuts(const QString& out_dir, const QString& second) {
    // The link gives the long movie a second base name, so the two cuts get different output names
    // in one folder. The test for an existing file lets a caller use the same link again.
    if (!QFile::exists(second)) QFile::link(Movie(TestMovie::Long), second);
    return {"--output-dir", out_dir, Movie(TestMovie::Long), second};
}

TEST_F(BatchOutput, EndingSignalsStopEveryCutAndLeaveNothing) {
    // The statuses follow the shell's rule of 128 plus the signal number: SIGHUP is 1, SIGQUIT is
    // 3 and SIGTERM is 15.
    struct Case {
        int signal, status;
    } cases[] = {{SIGHUP, 129}, {SIGTERM, 143}, {SIGQUIT, 131}};
    // A single movie is cut in the program itself and two are cut by workers, so both ways of
    // stopping a cut get every signal. The second movie's link lies in the other folder to keep
    // this one empty.
    const QStringList one = {"-o", Out("long.avi"), Movie(TestMovie::Long)};
    const QStringList two = TwoLongCuts(dir.path(), Elsewhere("again.avi"));
    for (const QStringList& args : {one, two}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.signal);
            SCOPED_TRACE(args.join(' ').toStdString());
            QProcess p;
            // A fatal assertion in a helper only returns from the helper. The macro makes it end
            // this test too, before a signal is sent to a process that may not have started.
            ASSERT_NO_FATAL_FAILURE(StartCuts(p, args));
            ::kill(static_cast<pid_t>(p.processId()), c.signal);
            ASSERT_TRUE(p.waitForFinished(30000));
            // A normal exit means the program caught the signal, cleaned up and returned its own
            // status; death by the signal would be reported as a crash.
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), c.status);
            EXPECT_TRUE(p.readAllStandardError().contains("interrupted"));
            EXPECT_TRUE(p.readAllStandardOutput().contains("\"event\":\"interrupted\""));
            // The folder has to be empty after each round for the next one as well, as the later
            // runs use the same output names.
            EXPECT_EQ(FolderEntries(dir.path()), QStringList());
        }
    }
}

TEST_F(BatchOutput, WorkerEndsWithItsParent) {
    QProcess p;
    ASSERT_NO_FATAL_FAILURE(StartCuts(p, TwoLongCuts(dir.path(), Elsewhere("again.avi"))));
    // The workers are looked up before the kill, because orphans are handed to another parent and
    // could not be found by this one afterwards.
    std::vector<pid_t> workers = ChildrenOf(static_cast<pid_t>(p.processId()));
    ASSERT_FALSE(workers.empty());
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the parent has no chance to stop its workers or tidy up.
    // Whatever ends them must work without its help.
    ASSERT_TRUE(p.waitForFinished(10000));
    for (pid_t worker : workers) {
        // The workers are not children of this test and cannot be waited for, so they are polled
        // for up to 200 times 50 ms, which is 10 seconds each.
        for (int i = 0; i < 200 && !Gone(worker); ++i) QThread::msleep(50);
        EXPECT_TRUE(Gone(worker)) << worker;
    }
    // This comes after the workers have ended, since a live one could still have its partial file
    // in the folder.
    EXPECT_EQ(FolderEntries(dir.path()), QStringList());
}

TEST_F(BatchOutput, ManyCutsAtOnceAllSucceed) {
    // Twice as many cuts as processors, all at once: each open waits for its answer.
    const int count = std::max(4, 2 * static_cast<int>(std::thread::hardware_concurrency()));
    ASSERT_TRUE(QDir().mkpath(Out("in")));
    ASSERT_TRUE(QDir().mkpath(Out("out")));
    QStringList args = {"--jobs", QString::number(count), "--start", "5", "--end",
                        "25",     "--output-dir",         Out("out")};
    for (int i = 0; i < count; ++i) {
        const QString input = Out(QStringLiteral("in/m%1.avi").arg(i));
        // Even numbers link to the video-only movie and odd ones to the other, so outputs 0 and 1
        // together cover both kinds in the check at the end.
        ASSERT_TRUE(QFile::link(Movie(i % 2 ? TestMovie::Avi : TestMovie::VideoOnly), input));
        args << input;
    }
    BatchResult r = RunBatch(args);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(FolderEntries(Out("out")).size(), count);
    // Each worker read its file back before it was put in place; one of each movie is read
    // here by ffprobe too.
    for (int i = 0; i < 2; ++i) {
        const QString output = Out(QStringLiteral("out/m%1_cut.avi").arg(i));
        EXPECT_EQ(ReadSavedFile(output.toStdString()).frames, FrameRun(5, 20)) << i;
    }
}

// QvBatch run in a child that has given up root, so that a folder's mode binds.
BatchResult RunBatchUnprivileged(const QString& home, const QStringList& args) {
    const QString err_path = home + "/stderr";
    // The file is opened before root is given up and the child inherits the descriptor, so its
    // messages arrive whatever the new user may create.
    int err_fd = open(err_path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    std::vector<std::string> words = {QVBATCH_PATH};
    for (const QString& a : args) words.push_back(a.toStdString());
    int status = RunInChild(
        [&] {
            // 101 and 102 mark a child that never became QvBatch, which keeps them apart from the
            // status 1 that the test expects of a refusal.
            if (!GiveUpRoot(home.toStdString())) return 101;
            // The environment still names root's home, which the new user may not be able to
            // write, so the home and cache folders are moved under the test's own folder.
            setenv("HOME", home.toLocal8Bit().constData(), 1);
            setenv("XDG_CACHE_HOME", (home + "/cache").toLocal8Bit().constData(), 1);
            dup2(err_fd, 2);
            std::vector<char*> argv;
            // The pointers lead into `words`, which has to stay unchanged until execv has copied
            // the arguments. execv also needs the closing null pointer, and returns only when it
            // fails.
            for (auto& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            return 102;
        },
        120);
    close(err_fd);
    QByteArray err = FileBytes(err_path);
    // `home` is the test's own folder, so the message file is taken away again. Standard output is
    // not captured and `out` stays empty.
    QFile::remove(err_path);
    return {status, {}, QString::fromUtf8(err)};
}

TEST_F(BatchOutput, OutputsThatCannotBeWrittenSayWhy) {
    const QString input = Out("in.avi");
    ASSERT_TRUE(QFile::copy(Movie(TestMovie::VideoOnly), input));
    ASSERT_TRUE(QDir().mkpath(Out("locked")));
    // 252 letters and ".avi" make 256 bytes, one more than the 255 that Linux file systems
    // commonly allow in a name.
    const QString too_long = Out(QString(252, u'n') + ".avi");
    BatchResult named = RunBatch({"--end", "10", "-o", too_long, input});
    EXPECT_EQ(named.status, 1);
    EXPECT_TRUE(named.err.contains("cannot write " + too_long + ": the file name is too long"))
        << named.err.toStdString();
    // 251 letters and ".avi" make exactly 255 bytes. The cut must succeed, so a working file named
    // by adding a suffix to the output's name would not do.
    const QString longest = Out(QString(251, u'n') + ".avi");
    BatchResult fits = RunBatch({"--end", "10", "-o", longest, input});
    EXPECT_EQ(fits.status, 0) << fits.err.toStdString();

    // 0555 allows listing and entering the folder but not creating files in it. Root passes over
    // these bits, so the next run has to be made as another user.
    ASSERT_EQ(chmod(Out("locked").toLocal8Bit().constData(), 0555), 0);
    BatchResult locked =
        RunBatchUnprivileged(dir.path(), {"--end", "10", "-o", Out("locked/cut.avi"), input});
    EXPECT_EQ(locked.status, 1);
    EXPECT_TRUE(locked.err.contains("permission denied in the folder " + Out("locked")))
        << locked.err.toStdString();
    EXPECT_EQ(FolderEntries(Out("locked")), QStringList());
}

TEST_F(BatchOutput, FullDiskSaysSoAndLeavesNothing) {
    const QString small = Out("small");
    SmallDisk disk(small.toStdString(), "256k");
    // Mounting needs rights that many test machines do not give, so the test is skipped there
    // rather than failed.
    if (!disk.Mounted()) GTEST_SKIP() << "a small tmpfs cannot be mounted here";
    BatchResult r = RunBatch({"-o", small + "/cut.avi", Movie(TestMovie::Avi)});
    // Besides the message, the partial data that filled the disk must be gone, or the disk would
    // stay full after the failure.
    EXPECT_EQ(FolderEntries(small), QStringList());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("cannot write " + small + "/cut.avi: the disk is full"))
        << r.err.toStdString();
}

TEST_F(BatchOutput, RegistryStoreThatCannotBeReadIsNamed) {
    const QString store = Out("registry.db");
    struct Case {
        const char* name;
        QByteArray content;
        QFile::Permissions mode;
        QString reason;
    } cases[] = {
        {"damaged", "not a database at all, just some text", QFile::ReadOwner | QFile::WriteOwner,
         "file is not a database"},
        {"open to others", "", QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther,
         store + ": "},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QV_REGISTRY", store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from no file keeps the content and mode of the case before from carrying over.
        QFile::remove(store);
        ASSERT_TRUE(WriteFileBytes(store, c.content));
        ASSERT_TRUE(QFile::setPermissions(store, c.mode));
        const QString output = Out("cut.avi");
        // The store has to be reported when listing compressors, when one is named, and also when
        // a cut names none.
        for (QStringList args :
             {QStringList{"--list-codecs"},
              QStringList{"--video", "x264", "-o", output, Movie(TestMovie::Avi)},
              QStringList{"-o", output, Movie(TestMovie::Avi)}}) {
            BatchResult r = RunBatch(args, environment);
            EXPECT_EQ(r.status, 1) << args.join(' ').toStdString();
            EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
            // An unreadable store must not look like a compressor that is not installed, which
            // would send the user after the wrong problem.
            EXPECT_FALSE(r.err.contains("no compressor")) << r.err.toStdString();
            // Standard output stays empty, so a script reading the list of compressors cannot take
            // a failure for a short list.
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(output));
    }
}

}  // namespace
