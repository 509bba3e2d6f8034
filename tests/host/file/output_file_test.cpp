#include "host/file/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "host/file/checked_outputs.h"
#include "tests/support/temp_dir.h"

namespace {

// The descriptor this process holds `path` open by.
int descriptorOf(const std::string& path)
{
    for (int fd = 3; fd < 1024; ++fd) {
        char target[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = readlink(link.c_str(), target, sizeof target);
        if (length > 0 && std::string(target, static_cast<std::size_t>(length)) == path) {
            return fd;
        }
    }
    return -1;
}

std::string created(const std::string& path)
{
    std::string error;
    return OutputFile::create(path, &error) ? "made" : error;
}

// Each way a path may have changed since its check, and one never checked:
// the output is refused, and the file a link points to keeps its bytes.
TEST(OutputFile, OpensOnlyTheFileItsCheckFound)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    writeTextFile(dir.file("session"), "the session");
    const struct {
        const char* name;
        bool existed;  // at the check
        bool pinned;
        const char* then;  // what is put there after the check
        const char* fault;
    } cases[] = {
        {"a.gif", true, true, "link", "another file took its name after it was checked; not writing over it"},
        {"b.gif", false, true, "link", "another file took its name after it was checked; not writing over it"},
        {"c.gif", true, true, "file", "another file took its name after it was checked; not writing over it"},
        {"d.gif", false, false, "link", "it is a symbolic link the run did not check; not writing through it"},
        {"e.gif", false, true, "dangling", "it is a symbolic link to "},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        if (c.existed) {
            writeTextFile(path, "before");
        }
        if (c.pinned) {
            pinOutput(path, fileIdentity(path));
        }
        // Moved away rather than removed, so that no new file gets its inode.
        rename(path.c_str(), (path + ".was").c_str());
        const std::string then = c.then;
        if (then == "file") {
            writeTextFile(path, "another");
        } else {
            ASSERT_EQ(symlink(then == "link" ? "session" : "nowhere/missing", path.c_str()), 0);
        }
        const std::string outcome = created(path);
        EXPECT_EQ(outcome.rfind("cannot create " + path + ": ", 0), 0u) << c.name << ": " << outcome;
        EXPECT_NE(outcome.find(c.fault), std::string::npos) << c.name << ": " << outcome;
        EXPECT_EQ(readTextFile(dir.file("session")), "the session");
    }
    EXPECT_EQ(readTextFile(dir.file("c.gif")), "another");
    EXPECT_FALSE(fileExists(dir.file("nowhere/missing")));
}

// The file checked is emptied through its descriptor and written; a link
// the check saw is followed to it.
TEST(OutputFile, WritesTheFileCheckedThroughTheLinkCheckedToo)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    writeTextFile(dir.file("real.gif"), "a longer earlier output");
    ASSERT_EQ(symlink("real.gif", dir.file("link.gif").c_str()), 0);
    pinOutput(dir.file("link.gif"), fileIdentity(dir.file("link.gif")));
    std::string error;
    std::unique_ptr<OutputFile> file = OutputFile::create(dir.file("link.gif"), &error);
    ASSERT_TRUE(file) << error;
    file->append("GIF89a");
    ASSERT_TRUE(file->close(&error)) << error;
    EXPECT_EQ(readTextFile(dir.file("real.gif")), "GIF89a");

    // A pipe behind /proc/self/fd/N (as behind /dev/stdout) is no folder's:
    // it is opened by its path, as the file checked.
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const std::string pipePath = "/proc/self/fd/" + std::to_string(ends[1]);
    pinOutput(pipePath, fileIdentity(pipePath));
    std::unique_ptr<OutputFile> piped = OutputFile::create(pipePath, &error);
    ASSERT_TRUE(piped) << error;
    piped->append("t");
    EXPECT_TRUE(piped->close(&error)) << error;
    char got = 0;
    EXPECT_EQ(read(ends[0], &got, 1), 1);
    EXPECT_EQ(got, 't');
    close(ends[0]);
    close(ends[1]);
}

// At close the descriptor must still hold the file opened, as long as the
// host wrote it: another file put on it, or bytes written into it by
// another way, are named.
TEST(OutputFile, NamesAnOutputTamperedWithBehindItsBack)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    const struct {
        const char* name;
        bool swap;  // dup2 another file over it, else write through /proc/self/fd
        const char* fault;
    } cases[] = {
        {"swapped.gif", true, "no longer holds the file the host opened (another file was put on it)"},
        {"written.gif", false, "it holds 9 bytes where the host wrote 6 (something else wrote into it)"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        std::string error;
        std::unique_ptr<OutputFile> file = OutputFile::create(path, &error);
        ASSERT_TRUE(file) << error;
        file->append("GIF89a");
        ASSERT_TRUE(file->flush(&error)) << error;
        const int fd = descriptorOf(path);
        ASSERT_GE(fd, 0);
        if (c.swap) {
            const int other = open(dir.file("other").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(dup2(other, fd), 0);
            close(other);
        } else {
            const int side = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            ASSERT_EQ(write(side, "xyz", 3), 3);
            close(side);
        }
        EXPECT_FALSE(file->close(&error)) << c.name;
        EXPECT_NE(error.find("cannot write " + path + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

}  // namespace
