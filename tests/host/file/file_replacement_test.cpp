#include "host/file/file_replacement.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> hostFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
        if (isHostFileName(entry->d_name)) {
            names.emplace_back(entry->d_name);
        }
    }
    if (dir != nullptr) {
        closedir(dir);
    }
    return names;
}

bool check(const std::vector<FileReplacement>& files, CheckedReplacements* checked, std::string* error)
{
    return checkReplacements(files, "the session", {}, checked, error);
}

// An ACL as the kernel keeps it (system.posix_acl_access): the owner rw,
// the user `uid` r, the group r, mask r, others nothing.
std::string aclGivingRead(std::uint32_t uid)
{
    std::string acl;
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int k = 0; k < bytes; ++k) {
            acl += static_cast<char>((value >> (8 * k)) & 0xFFU);
        }
    };
    put(2, 4);  // the format's version
    const struct {
        std::uint32_t tag, perm, id;
    } entries[] = {
        {0x01, 6, 0xFFFFFFFF}, {0x02, 4, uid}, {0x04, 4, 0xFFFFFFFF}, {0x10, 4, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
    for (const auto& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return acl;
}

std::string attribute(const std::string& path, const char* name)
{
    char value[256];
    const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(size));
}

// A link swapped in for a checked file (one that was there, one that was
// not) after its check is never written through: the file it points to and
// its folder stay as they were, and nothing of the host's is left.
TEST(FileReplacement, NeverWritesThroughALinkSwappedInAfterTheCheck)
{
    for (const bool existed : {true, false}) {
        ScopedTempDir dir(ScopedTempDir::Enter::No);
        ASSERT_EQ(mkdir(dir.file("outside").c_str(), 0700), 0);
        writeTextFile(dir.file("outside/plugin.so"), "the plug-in");
        if (existed) {
            writeTextFile(dir.file("notes.txt"), "old");
        }
        CheckedReplacements checked;
        std::string error;
        ASSERT_TRUE(check({{dir.file("notes.txt"), "new"}}, &checked, &error)) << error;
        unlink(dir.file("notes.txt").c_str());
        ASSERT_EQ(symlink("outside/plugin.so", dir.file("notes.txt").c_str()), 0);

        ReplacedFiles replaced;
        EXPECT_FALSE(replaceFiles(checked, &replaced, &error)) << existed;
        EXPECT_EQ(error, "cannot write " + dir.file("notes.txt") + ": " +
                             (existed ? "it became a symbolic link after it was checked; not writing through it"
                                      : "a file took that name after it was checked; not writing over it"));
        EXPECT_EQ(readTextFile(dir.file("outside/plugin.so")), "the plug-in");
        EXPECT_TRUE(hostFilesIn(dir.path()).empty());
        EXPECT_TRUE(hostFilesIn(dir.file("outside")).empty());
    }
}

// A file replaced is the same file to everyone after: its owner, mode, ACL
// and extended attributes are the old file's, before and after a rollback.
TEST(FileReplacement, KeepsOwnerModeAclAndAttributes)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    const std::string path = dir.file("notes.txt");
    writeTextFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const bool owned = geteuid() == 0 && chown(path.c_str(), 65534, 65534) == 0;
    const bool attributes = setxattr(path.c_str(), "user.note", "kept", 4, 0) == 0;
    const std::string acl = aclGivingRead(65533);
    const bool acls = setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    struct stat was {};
    ASSERT_EQ(stat(path.c_str(), &was), 0);

    CheckedReplacements checked;
    ReplacedFiles replaced;
    std::string error;
    ASSERT_TRUE(check({{path, "new"}}, &checked, &error)) << error;
    ASSERT_TRUE(replaceFiles(checked, &replaced, &error)) << error;
    struct stat now {};
    ASSERT_EQ(stat(path.c_str(), &now), 0);
    EXPECT_NE(now.st_ino, was.st_ino) << "replaced by a new file";
    EXPECT_EQ(readTextFile(path), "new");
    EXPECT_EQ(now.st_mode, was.st_mode);
    EXPECT_EQ(now.st_uid, was.st_uid);
    EXPECT_EQ(now.st_gid, was.st_gid);
    if (attributes) {
        EXPECT_EQ(attribute(path, "user.note"), "kept");
    }
    if (acls) {
        EXPECT_EQ(attribute(path, "system.posix_acl_access"),
                  attribute(replaced.keptPaths()[0], "system.posix_acl_access"));
    }
    ASSERT_TRUE(replaced.discard(&error)) << error;
    if (!owned || !attributes || !acls) {
        GTEST_SKIP() << "this file system or user kept out: " << (owned ? "" : "owners ")
                     << (attributes ? "" : "xattrs ") << (acls ? "" : "ACLs");
    }
}

// A file with a second name is written in place, so both names hold the new
// text; a rollback copies the old text back into the same file.
TEST(FileReplacement, WritesAFileWithOtherNamesInPlace)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    writeTextFile(dir.file("notes.txt"), "old");
    ASSERT_EQ(link(dir.file("notes.txt").c_str(), dir.file("other.txt").c_str()), 0);
    struct stat was {};
    ASSERT_EQ(stat(dir.file("notes.txt").c_str(), &was), 0);
    CheckedReplacements checked;
    ReplacedFiles replaced;
    std::string error;
    ASSERT_TRUE(check({{dir.file("notes.txt"), "new"}}, &checked, &error)) << error;
    ASSERT_TRUE(replaceFiles(checked, &replaced, &error)) << error;
    EXPECT_EQ(readTextFile(dir.file("other.txt")), "new");
    struct stat now {};
    ASSERT_EQ(stat(dir.file("notes.txt").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_nlink, 2u);

    ASSERT_TRUE(replaced.restore(&error)) << error;
    EXPECT_EQ(readTextFile(dir.file("notes.txt")), "old");
    EXPECT_EQ(readTextFile(dir.file("other.txt")), "old");
    EXPECT_TRUE(hostFilesIn(dir.path()).empty());
}

// A file whose owner this process cannot give a new file (another user's,
// writable by all) is written in place, keeping its owner; a rollback
// copies the old text back into it. Tried in a child that drops to nobody.
TEST(FileReplacement, WritesInPlaceAFileWhoseOwnerCannotBeKept)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to make a file of another user's and become nobody";
    }
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const std::string path = dir.file("shared.txt");
    writeTextFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    struct stat was {};
    ASSERT_EQ(stat(path.c_str(), &was), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CheckedReplacements checked;
        ReplacedFiles replaced;
        std::string error;
        struct stat now {};
        const bool asNobody = setgid(65534) == 0 && setuid(65534) == 0;
        const bool written = asNobody && check({{path, "new"}}, &checked, &error) &&
                             replaceFiles(checked, &replaced, &error) && stat(path.c_str(), &now) == 0 &&
                             now.st_ino == was.st_ino && now.st_uid == 0 && readTextFile(path) == "new";
        const bool restored = written && replaced.restore(&error) && readTextFile(path) == "old" &&
                              stat(path.c_str(), &now) == 0 && now.st_ino == was.st_ino;
        _exit(!asNobody ? 3 : !written ? 4 : !restored ? 5 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: cannot become nobody, 4: not written in place, 5: not put back";
    EXPECT_TRUE(hostFilesIn(dir.path()).empty());
}

// The host's own names are its own: a name of that form is refused, a
// user's file that merely looks like one is never touched, and two long
// names cut to the same length get second names of their own.
TEST(FileReplacement, KeepsItsOwnNamesApartFromTheUsers)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    CheckedReplacements checked;
    std::string error;
    EXPECT_FALSE(check({{dir.file(".modeler-host-kept.temp2.txt"), "x"}}, &checked, &error));
    EXPECT_EQ(error, "cannot write " + dir.file(".modeler-host-kept.temp2.txt") +
                         ": names beginning .modeler-host- are the host's own, for the files it keeps beside yours");

    writeTextFile(dir.file(".modeler-host-new.notes.txt"), "the user's");
    writeTextFile(dir.file(".modeler-host-kept.notes.txt"), "the user's too");
    const std::string longA = std::string(240, 'n') + "a";
    const std::string longB = std::string(240, 'n') + "b";
    for (const std::string& name : {std::string("notes.txt"), longA, longB}) {
        writeTextFile(dir.file(name), "old " + name.substr(name.size() - 1));
    }
    ReplacedFiles replaced;
    ASSERT_TRUE(check({{dir.file("notes.txt"), "1"}, {dir.file(longA), "2"}, {dir.file(longB), "3"}}, &checked, &error))
        << error;
    ASSERT_TRUE(replaceFiles(checked, &replaced, &error)) << error;
    EXPECT_EQ(readTextFile(dir.file(longA)), "2");
    EXPECT_EQ(readTextFile(dir.file(longB)), "3");
    ASSERT_TRUE(replaced.restore(&error)) << error;
    EXPECT_EQ(readTextFile(dir.file("notes.txt")), "old t");
    EXPECT_EQ(readTextFile(dir.file(longA)), "old a");
    EXPECT_EQ(readTextFile(dir.file(longB)), "old b");
    EXPECT_EQ(readTextFile(dir.file(".modeler-host-new.notes.txt")), "the user's");
    EXPECT_EQ(readTextFile(dir.file(".modeler-host-kept.notes.txt")), "the user's too");
    EXPECT_EQ(hostFilesIn(dir.path()).size(), 2u) << "only the user's two";
}

// Every second name a stopped run left is named, not the first alone.
TEST(FileReplacement, NamesEveryFileAStoppedRunKept)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    const std::string a = dir.file(keptCopyName("a.txt", "aaaaaaaaaaaaaaaa"));
    const std::string b = dir.file(keptCopyName("b.txt", "bbbbbbbbbbbbbbbb"));
    writeTextFile(a, "a before");
    writeTextFile(b, "b before");
    CheckedReplacements checked;
    std::string error;
    EXPECT_FALSE(check({{dir.file("a.txt"), "1"}, {dir.file("b.txt"), "2"}}, &checked, &error));
    EXPECT_NE(error.find(a + " is there already"), std::string::npos) << error;
    EXPECT_NE(error.find(b + " is there already"), std::string::npos) << error;
    EXPECT_FALSE(fileExists(dir.file("a.txt")));
}

// Putting back works when the file there has become a second name of the
// kept one (a rename between two names of one file does nothing): the old
// file stands under its name, and no second name is left.
TEST(FileReplacement, PutsBackWhenTheKeptFileIsALinkOfTheCurrentOne)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    writeTextFile(dir.file("notes.txt"), "old");
    CheckedReplacements checked;
    ReplacedFiles replaced;
    std::string error;
    ASSERT_TRUE(check({{dir.file("notes.txt"), "new"}}, &checked, &error)) << error;
    ASSERT_TRUE(replaceFiles(checked, &replaced, &error)) << error;
    const std::string kept = replaced.keptPaths().at(0);
    ASSERT_EQ(unlink(dir.file("notes.txt").c_str()), 0);
    ASSERT_EQ(link(kept.c_str(), dir.file("notes.txt").c_str()), 0);

    ASSERT_TRUE(replaced.restore(&error)) << error;
    EXPECT_EQ(readTextFile(dir.file("notes.txt")), "old");
    EXPECT_FALSE(fileExists(kept));
}

// A folder renamed while its files are kept: the rollback still puts them
// back, in the folder where it is now, and names its files there.
TEST(FileReplacement, PutsBackInAFolderRenamedSinceAndNamesItsPathNow)
{
    ScopedTempDir dir(ScopedTempDir::Enter::No);
    ASSERT_EQ(mkdir(dir.file("work").c_str(), 0700), 0);
    writeTextFile(dir.file("work/notes.txt"), "old");
    CheckedReplacements checked;
    ReplacedFiles replaced;
    std::string error;
    ASSERT_TRUE(check({{dir.file("work/notes.txt"), "new"}, {dir.file("work/made.txt"), "x"}}, &checked, &error))
        << error;
    ASSERT_TRUE(replaceFiles(checked, &replaced, &error)) << error;
    ASSERT_EQ(rename(dir.file("work").c_str(), dir.file("moved").c_str()), 0);
    // Another file, not the one made (whose inode is held elsewhere, so the new one cannot take it).
    ASSERT_EQ(rename(dir.file("moved/made.txt").c_str(), dir.file("held").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("moved/made.txt").c_str(), 0700), 0);

    EXPECT_FALSE(replaced.restore(&error));
    EXPECT_EQ(error, "cannot remove " + dir.file("moved/made.txt") +
                         " again: it is no longer the file the host made; left as it is");
    EXPECT_EQ(readTextFile(dir.file("moved/notes.txt")), "old");
    EXPECT_TRUE(hostFilesIn(dir.file("moved")).empty());
}

}  // namespace
