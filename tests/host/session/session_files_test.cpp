#include "host/session/session_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/session/session_parser.h"
#include "tests/host/session/parsed_session.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(SessionFiles, WritesEachNamedFileWithExactlyItsTextAndLeavesTheRestAlone)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    writeTextFile(dir.file("temp.txt"), "old text that must go away entirely\n");
    writeTextFile(dir.file("empty.txt"), "old");
    writeTextFile(dir.file("other.txt"), "kept");
    std::string error;
    ASSERT_TRUE(writeSessionFiles(
        parsed("file temp.txt \"1.5 -0.9 -20\"\nfile empty.txt\nfile temp.txt \"-3 0 -27.25\"\nedit 1\n"), dir.path(),
        {}, nullptr, &error))
        << error;
    EXPECT_EQ(readTextFile(dir.file("temp.txt")), "1.5 -0.9 -20\n-3 0 -27.25\n");
    EXPECT_EQ(readTextFile(dir.file("empty.txt")), "");
    EXPECT_TRUE(fileExists(dir.file("empty.txt")));
    EXPECT_EQ(readTextFile(dir.file("other.txt")), "kept") << "a file the session does not name is left alone";

    ASSERT_TRUE(writeSessionFiles(parsed("edit 1\n"), dir.path(), {}, nullptr, &error));
    EXPECT_EQ(readTextFile(dir.file("temp.txt")), "1.5 -0.9 -20\n-3 0 -27.25\n") << "no file lines: nothing written";
}

TEST(SessionFiles, NamesTheFileItCannotWrite)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    std::string error;
    EXPECT_FALSE(writeSessionFiles(parsed("file temp.txt\n"), dir.file("no/such/dir"), {}, nullptr, &error));
    EXPECT_EQ(error.rfind("cannot write " + dir.file("no/such/dir/temp.txt") + ": ", 0), 0u) << error;
}

// A session rejected after its files were written (the plug-in's panel is
// known only after init, which reads them) puts every file back: its old
// bytes, or no file at all.
TEST(SessionFiles, RestoresWhatWasThereByteForByteAndRemovesWhatWasNot)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    const std::string old("old\0bytes\r\nwithout a final line end", 33);
    writeTextFile(dir.file("temp.txt"), old);
    ReplacedFiles previous;
    std::string error;
    ASSERT_TRUE(writeSessionFiles(parsed("file temp.txt \"1 2 3\"\nfile new.txt \"x\"\nedit 1\n"), dir.path(), {},
                                  &previous, &error))
        << error;
    EXPECT_EQ(readTextFile(dir.file("temp.txt")), "1 2 3\n");
    EXPECT_EQ(readTextFile(dir.file("new.txt")), "x\n");
    ASSERT_TRUE(previous.restore(&error)) << error;
    EXPECT_EQ(readTextFile(dir.file("temp.txt")), old);
    EXPECT_FALSE(fileExists(dir.file("new.txt")));
}

// A FIFO would block the open; a folder or device cannot hold the text. Each
// is refused at once, before any file of the session is written.
TEST(SessionFiles, WritesOnlyRegularFilesAndNeverWaitsOnAFifo)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    ASSERT_EQ(mkfifo(dir.file("temp.txt").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("folder.txt").c_str(), 0700), 0);
    const struct {
        const char* session;
        const char* fault;
    } cases[] = {
        {"file first.txt \"a\"\nfile temp.txt \"1 2 3\"\n", "temp.txt: it is a FIFO, not a regular file"},
        {"file first.txt \"a\"\nfile folder.txt\n", "folder.txt: it is a folder, not a regular file"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(writeSessionFiles(parsed(c.session), dir.path(), {}, nullptr, &error)) << c.session;
        EXPECT_EQ(error, "cannot write " + dir.path() + "/" + c.fault);
        EXPECT_FALSE(fileExists(dir.file("first.txt"))) << "nothing is written when one name is refused";
    }
}

// A file replaced keeps its permissions, and comes back as the very file it
// was; a link to a file elsewhere is written through to that file and put
// back there, the link left as it was; a dangling link is never written
// through.
TEST(SessionFiles, KeepsPermissionsAndUndoesWhatItMadeWhereItMadeIt)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    writeTextFile(dir.file("script.txt"), "old");
    ASSERT_EQ(chmod(dir.file("script.txt").c_str(), 0750), 0);
    struct stat was {};
    ASSERT_EQ(stat(dir.file("script.txt").c_str(), &was), 0);
    ASSERT_EQ(mkdir(dir.file("elsewhere").c_str(), 0700), 0);
    writeTextFile(dir.file("elsewhere/made.txt"), "there");
    ASSERT_EQ(symlink("elsewhere/made.txt", dir.file("link.txt").c_str()), 0);
    ASSERT_EQ(symlink("elsewhere/missing.txt", dir.file("dangling.txt").c_str()), 0);
    ReplacedFiles previous;
    std::string error;
    EXPECT_FALSE(writeSessionFiles(parsed("file script.txt \"new\"\nfile dangling.txt \"x\"\nedit 1\n"), dir.path(), {},
                                   &previous, &error));
    EXPECT_EQ(error, "cannot write " + dir.file("dangling.txt") + ": it is a symbolic link to " +
                         dir.file("elsewhere/missing.txt") + ", where no file is; not writing through it");
    EXPECT_FALSE(fileExists(dir.file("elsewhere/missing.txt")));
    EXPECT_EQ(readTextFile(dir.file("script.txt")), "old");

    ASSERT_TRUE(writeSessionFiles(parsed("file script.txt \"new\"\nfile link.txt \"x\"\nedit 1\n"), dir.path(), {},
                                  &previous, &error))
        << error;
    struct stat now {};
    ASSERT_EQ(stat(dir.file("script.txt").c_str(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777, 0750u);
    EXPECT_EQ(readTextFile(dir.file("elsewhere/made.txt")), "x\n");
    ASSERT_EQ(previous.keptPaths().size(), 2u);
    EXPECT_TRUE(fileExists(previous.keptPaths()[0])) << "the old file is kept until the session is judged";
    const std::vector<std::string> kept = previous.keptPaths();

    ASSERT_TRUE(previous.restore(&error)) << error;
    ASSERT_EQ(stat(dir.file("script.txt").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino) << "the very file comes back";
    EXPECT_EQ(readTextFile(dir.file("script.txt")), "old");
    EXPECT_EQ(readTextFile(dir.file("elsewhere/made.txt")), "there");
    for (const std::string& path : kept) {
        EXPECT_FALSE(fileExists(path)) << path;
    }
    struct stat link {};
    EXPECT_EQ(lstat(dir.file("link.txt").c_str(), &link), 0) << "the user's link stays";
    EXPECT_TRUE(S_ISLNK(link.st_mode));
}

// A session that stands leaves no second name behind; one kept by a run that
// was stopped is never overwritten: it may be the only copy of the old file.
TEST(SessionFiles, DiscardsTheKeptFilesAndNeverOverwritesOneLeftBehind)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    writeTextFile(dir.file("temp.txt"), "old");
    ReplacedFiles previous;
    std::string error;
    ASSERT_TRUE(writeSessionFiles(parsed("file temp.txt \"1 2 3\"\nedit 1\n"), dir.path(), {}, &previous, &error));
    const std::vector<std::string> kept = previous.keptPaths();
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_TRUE(previous.discard(&error)) << error;
    EXPECT_FALSE(fileExists(kept[0]));
    EXPECT_EQ(readTextFile(dir.file("temp.txt")), "1 2 3\n");

    const std::string left = dir.file(keptCopyName("temp.txt", "0123456789abcdef"));
    writeTextFile(left, "the only copy");
    EXPECT_FALSE(writeSessionFiles(parsed("file temp.txt \"4 5 6\"\nedit 1\n"), dir.path(), {}, &previous, &error));
    EXPECT_NE(error.find(left + " is there already"), std::string::npos) << error;
    EXPECT_EQ(readTextFile(left), "the only copy");
    EXPECT_EQ(readTextFile(dir.file("temp.txt")), "1 2 3\n");
}

// A rollback that fails names every file it could not put back, not the
// first alone: here two files the session made were replaced by folders.
TEST(SessionFiles, NamesEveryFileItCannotPutBack)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    ReplacedFiles previous;
    std::string error;
    ASSERT_TRUE(
        writeSessionFiles(parsed("file a.txt \"1\"\nfile b.txt \"2\"\nedit 1\n"), dir.path(), {}, &previous, &error));
    for (const char* name : {"a.txt", "b.txt"}) {
        ASSERT_EQ(unlink(dir.file(name).c_str()), 0);
        ASSERT_EQ(mkdir(dir.file(name).c_str(), 0700), 0);
        writeTextFile(dir.file(name) + "/inside", "x");
    }
    EXPECT_FALSE(previous.restore(&error));
    EXPECT_NE(error.find("cannot remove " + dir.file("a.txt") + " again: "), std::string::npos) << error;
    EXPECT_NE(error.find("cannot remove " + dir.file("b.txt") + " again: "), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
}

}  // namespace
