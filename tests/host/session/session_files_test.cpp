#include "host/session/session_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "host/session/session_parser.h"
#include "tests/support/temp_dir.h"

namespace {

Session parsed(const std::string& text)
{
    Session session;
    std::string error;
    EXPECT_TRUE(parseSession(text, "t", &session, &error)) << error;
    return session;
}

TEST(SessionFiles, WritesEachNamedFileWithExactlyItsTextAndLeavesTheRestAlone)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    writeTextFile(dir.file("temp.txt"), "old text that must go away entirely\n");
    writeTextFile(dir.file("empty.txt"), "old");
    writeTextFile(dir.file("other.txt"), "kept");
    std::string error;
    ASSERT_TRUE(writeSessionFiles(
        parsed("file temp.txt \"1.5 -0.9 -20\"\nfile empty.txt\nfile temp.txt \"-3 0 -27.25\"\nedit 1\n"),
        dir.path(), nullptr, &error))
        << error;
    EXPECT_EQ(readTextFile(dir.file("temp.txt")), "1.5 -0.9 -20\n-3 0 -27.25\n");
    EXPECT_EQ(readTextFile(dir.file("empty.txt")), "");
    EXPECT_TRUE(fileExists(dir.file("empty.txt")));
    EXPECT_EQ(readTextFile(dir.file("other.txt")), "kept") << "a file the session does not name is left alone";

    ASSERT_TRUE(writeSessionFiles(parsed("edit 1\n"), dir.path(), nullptr, &error));
    EXPECT_EQ(readTextFile(dir.file("temp.txt")), "1.5 -0.9 -20\n-3 0 -27.25\n") << "no file lines: nothing written";
}

TEST(SessionFiles, NamesTheFileItCannotWrite)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    std::string error;
    EXPECT_FALSE(writeSessionFiles(parsed("file temp.txt\n"), dir.file("no/such/dir"), nullptr, &error));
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
    PreviousFiles previous;
    std::string error;
    ASSERT_TRUE(writeSessionFiles(parsed("file temp.txt \"1 2 3\"\nfile new.txt \"x\"\nedit 1\n"), dir.path(),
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
        EXPECT_FALSE(writeSessionFiles(parsed(c.session), dir.path(), nullptr, &error)) << c.session;
        EXPECT_EQ(error, "cannot write " + dir.path() + "/" + c.fault);
        EXPECT_FALSE(fileExists(dir.file("first.txt"))) << "nothing is written when one name is refused";
    }
}

}  // namespace
