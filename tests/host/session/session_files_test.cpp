#include "host/session/session_files.h"

#include <gtest/gtest.h>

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
        dir.path(), &error))
        << error;
    EXPECT_EQ(readTextFile(dir.file("temp.txt")), "1.5 -0.9 -20\n-3 0 -27.25\n");
    EXPECT_EQ(readTextFile(dir.file("empty.txt")), "");
    EXPECT_TRUE(fileExists(dir.file("empty.txt")));
    EXPECT_EQ(readTextFile(dir.file("other.txt")), "kept") << "a file the session does not name is left alone";

    ASSERT_TRUE(writeSessionFiles(parsed("edit 1\n"), dir.path(), &error));
    EXPECT_EQ(readTextFile(dir.file("temp.txt")), "1.5 -0.9 -20\n-3 0 -27.25\n") << "no file lines: nothing written";
}

TEST(SessionFiles, NamesTheFileItCannotWrite)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    std::string error;
    EXPECT_FALSE(writeSessionFiles(parsed("file temp.txt\n"), dir.file("no/such/dir"), &error));
    EXPECT_EQ(error.rfind("cannot write " + dir.file("no/such/dir/temp.txt") + ": ", 0), 0u) << error;
}

}  // namespace
