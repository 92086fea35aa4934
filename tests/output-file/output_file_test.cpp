// The new file beside its target: nothing of the target changes before the commit, nothing is
// left after a failure, links are never followed, and no-replace is really no-replace; both the
// unnamed and the named form.
#include "output-file/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"
#include "process_temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Takes OutputFile through its life: Create on a target, writing through WritePath, then Commit,
// Discard or plain destruction, after which folder listings and file contents are compared. The
// OutputFileTest cases run once for the unnamed form and once for the named one. They use two
// folders made for each test: one holds the targets, the other holds what links point to and must
// stay untouched. The remaining tests cover removal of an unfinished file without its object, and
// ClashOf, which tells whether a target is really the source.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Writes `text` through the path a writer is given, as the file writer element does.
void WriteThrough(const OutputFile& out, const std::string& text) {
    std::ofstream(out.WritePath(), std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted before they are compared with
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

class OutputFileTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        fs::create_directories(dir);
        fs::create_directories(outside);
    }
    void TearDown() override {
        fs::remove_all(dir);
        fs::remove_all(outside);
    }
    std::string In(const std::string& name) const { return dir + "/" + name; }

    // Stands before dir and outside because their initialisers call temp.Path, and members are
    // initialised in the order of declaration.
    ProcessTempFolder temp{"qv-output-file-"};
    const std::string dir = temp.Path("out"), outside = temp.Path("elsewhere");
};

TEST_P(OutputFileTest, FinishedFileAppearsOnlyOnCommit) {
    const std::string target = In("cut.avi");
    {
        OutputFile out(GetParam());
        ASSERT_TRUE(out.Create(target)) << out.error();
        WriteThrough(out, "movie");
        EXPECT_FALSE(fs::exists(target));
        struct stat st {};
        // The mode is read through the descriptor because the unnamed form has no entry in the
        // folder to look at.
        ASSERT_EQ(fstat(out.fd(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);  // private while it is written
        ASSERT_TRUE(out.Commit(false)) << out.error();
    }
    EXPECT_EQ(Read(target), "movie");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"cut.avi"});
    // umask can only be read by setting it, so it is set to 0 and put back at once. The committed
    // file must have the mode of an ordinary new file: with a mask of 022, 0666 becomes 0644.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0666 & ~mask));
}

TEST_P(OutputFileTest, UnfinishedFileLeavesNothingAndTheOldTargetAsItWas) {
    const std::string target = In("cut.avi");
    Write(target, "old");
    {
        // The block ends with neither Commit nor Discard, so the destructor alone has to clear the
        // half-written file away.
        OutputFile out(GetParam());
        ASSERT_TRUE(out.Create(target));
        WriteThrough(out, "half a movie");
    }
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"cut.avi"});
}

TEST_P(OutputFileTest, NothingStandingAtTheTargetIsReplacedWithoutReplace) {
    const std::string secret = outside + "/secret";
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;
    } cases[] = {
        {"file", [](const std::string& t) { Write(t, "old"); }},
        {"link to a file", [&](const std::string& t) { fs::create_symlink(secret, t); }},
        {"dangling link",
         [&](const std::string& t) { fs::create_symlink(outside + "/nothing", t); }},
        {"folder", [](const std::string& t) { fs::create_directory(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, since what the previous one planted would still
        // stand at the target. remove_all takes away a link itself, not the file it points to.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write(secret, "secret");
        const std::string target = In("cut.avi");
        c.plant(target);
        OutputFile out(GetParam());
        ASSERT_TRUE(out.Create(target));
        WriteThrough(out, "movie");
        EXPECT_FALSE(out.Commit(false));
        EXPECT_EQ(out.error(), EEXIST);
        // The object is still alive when the folder is listed, so the unfinished file must be gone
        // through Discard, not through the destructor.
        out.Discard();
        EXPECT_EQ(Names(dir), std::vector<std::string>{"cut.avi"});
        EXPECT_EQ(Read(secret), "secret");
        // Writing through the dangling link would have created this file.
        EXPECT_FALSE(fs::exists(outside + "/nothing"));
    }
}

TEST_P(OutputFileTest, ReplaceTakesTheLinksPlaceAndKeepsAReplacedFilesMode) {
    const std::string secret = outside + "/secret", link = In("link.avi"), kept = In("kept.avi");
    Write(secret, "secret");
    fs::create_symlink(secret, link);
    Write(kept, "old");
    // With a umask of 022 a new file would get 0644, so finding 0640 after the commit shows that
    // the mode came from the replaced file.
    fs::permissions(kept, fs::perms(0640));
    for (const std::string& target : {link, kept}) {
        OutputFile out(GetParam());
        ASSERT_TRUE(out.Create(target));
        WriteThrough(out, "movie");
        ASSERT_TRUE(out.Commit(true)) << out.error();
    }
    EXPECT_EQ(Read(secret), "secret");
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(Read(link), "movie");
    EXPECT_EQ(fs::status(kept).permissions(), fs::perms(0640));
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"kept.avi", "link.avi"}));
}

TEST_P(OutputFileTest, TwoWritersOfOneTargetGiveOneWholeFile) {
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        const std::string target = In(replace ? "forced.avi" : "plain.avi");
        OutputFile first(GetParam()), second(GetParam());
        // Both Create calls come before either commit, so each writer starts with no file at the
        // target.
        ASSERT_TRUE(first.Create(target));
        ASSERT_TRUE(second.Create(target));
        WriteThrough(first, "first run");
        WriteThrough(second, "second run");
        ASSERT_TRUE(first.Commit(replace));
        // The second run finds the first's file where there was none: it says so.
        EXPECT_FALSE(second.Commit(replace));
        // Without replace the name is simply taken, which is EEXIST. With replace, a target that
        // appeared after Create gives EBUSY, so even a forced run does not overwrite the result of
        // another run that finished in between.
        EXPECT_EQ(second.error(), replace ? EBUSY : EEXIST);
        second.Discard();
        EXPECT_EQ(Read(target), "first run");
    }
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"forced.avi", "plain.avi"}));
}

TEST_P(OutputFileTest, FileIsLockedWhileItIsWritten) {
    OutputFile out(GetParam());
    ASSERT_TRUE(out.Create(In("cut.avi")));
    int other = open(out.WritePath().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // An flock lock belongs to the open file description, so a second open conflicts even within
    // one process. LOCK_NB makes the call fail with EWOULDBLOCK instead of waiting.
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    close(other);
}

TEST_P(OutputFileTest, NamesUpToTheFoldersLimitWorkAndLongerOnesAreNamed) {
    // 251 letters and the 4 of the extension make 255 bytes, the usual limit for one name on
    // Linux. A working name made by adding to the target's name would not fit.
    const std::string longest = In(std::string(255 - 4, 'n') + ".avi");
    OutputFile out(GetParam());
    ASSERT_TRUE(out.Create(longest)) << out.error();
    WriteThrough(out, "movie");
    ASSERT_TRUE(out.Commit(false)) << out.error();
    OutputFile too_long(GetParam());
    EXPECT_FALSE(too_long.Create(In(std::string(256, 'n'))));
    EXPECT_EQ(too_long.error(), ENAMETOOLONG);
    EXPECT_EQ(OutputErrorText(too_long.error(), In("x")), "the file name is too long");
}

TEST_P(OutputFileTest, ReadOnlyFolderIsRefusedAsPermissionDenied) {
    const std::string folder = dir;
    // Root is not held back by folder modes, so the check means something only after GiveUpRoot,
    // and the child keeps that change out of the test process. The exit code tells what went
    // wrong: 3 for root not given up, 1 for a Create that succeeded, 2 for a different error text.
    int code = RunInChild([&] {
        if (!GiveUpRoot(temp.Path(""))) return 3;
        chmod(folder.c_str(), 0555);
        OutputFile out(GetParam());
        if (out.Create(folder + "/cut.avi")) return 1;
        if (OutputErrorText(out.error(), folder + "/cut.avi") !=
            "permission denied in the folder " + folder)
            return 2;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, OutputFileTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

TEST(OutputFileSignalTest, UnfinishedNamedFileCanBeRemovedFromASignalHandler) {
    ProcessTempFolder temp("qv-output-signal-");
    // The named form is used because its file can be seen in the folder and removed by path.
    OutputFile out(false);
    ASSERT_TRUE(out.Create(temp.Path("cut.avi")));
    EXPECT_TRUE(fs::exists(out.WritePath()));
    // A static function, since a signal handler has no object at hand. It is called directly here,
    // while out still counts its file as unfinished.
    OutputFile::RemoveUnfinished();
    EXPECT_FALSE(fs::exists(out.WritePath()));
}

TEST(TargetClashTest, SameFileThroughAnyNameIsTheSource) {
    ProcessTempFolder temp("qv-output-clash-");
    const std::string source = temp.Path("in.avi");
    Write(source, "movie");
    Write(temp.Path("other.avi"), "other");
    fs::create_symlink(source, temp.Path("link.avi"));
    // A hard link resolves to a path of its own, so comparing resolved paths would not show that
    // it is the source.
    fs::create_hard_link(source, temp.Path("hard.avi"));
    // This link points to the folder that contains it, so dirlink/in.avi reaches in.avi by a
    // longer path.
    fs::create_directory_symlink(temp.Path(""), temp.Path("dirlink"));
    fs::create_directory(temp.Path("folder.avi"));
    struct Case {
        std::string target, source;
        TargetClash clash;
    } cases[] = {
        {source, source, TargetClash::IsSource},
        {temp.Path("link.avi"), source, TargetClash::IsSource},
        {temp.Path("hard.avi"), source, TargetClash::IsSource},
        {temp.Path("dirlink/in.avi"), source, TargetClash::IsSource},
        {temp.Path("out.avi"), temp.Path("link.avi"), TargetClash::None},
        {source, temp.Path("dirlink/in.avi"), TargetClash::IsSource},
        {temp.Path("other.avi"), source, TargetClash::None},
        {temp.Path("folder.avi"), source, TargetClash::IsFolder},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClashOf(c.target, c.source), c.clash) << c.target << " for " << c.source;
}

}  // namespace
