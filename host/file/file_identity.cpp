/*
 * Turns a path into a FileIdentity with stat and readlink, and compares such identities.
 * fileIdentity has linkTarget find the final path, then splits it with folderOf and nameIn;
 * sameFile and directlyIn compare only the stored fields, without touching the disk.
 */
#include "host/file/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace {

// More than any honest chain of links; the kernel stops at 40 as well.
constexpr int kMaxLinks = 40;

}  // namespace

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // A slash at 0 is kept, so /a gives / and not an empty path.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameIn(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string linkTarget(const std::string& path)
{
    std::string at = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        char target[PATH_MAX];
        const ssize_t length = readlink(at.c_str(), target, sizeof target);
        // readlink cuts a long target silently, so a full buffer counts as unreadable.
        if (length <= 0 || length >= static_cast<ssize_t>(sizeof target)) {
            return at;  // not a link (or none that can be read): the file is, or is made, here
        }
        const std::string to(target, static_cast<std::size_t>(length));
        // A relative target counts from the link's own folder: a/b pointing to c becomes a/c.
        at = to[0] == '/' ? to : folderOf(at).append("/").append(to);
    }
    return at;  // a loop: opening it fails, and says so
}

FileIdentity fileIdentity(const std::string& path)
{
    FileIdentity id;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        id.exists = true;
        id.device = info.st_dev;
        id.inode = info.st_ino;
    }
    const std::string target = linkTarget(path);
    if (stat(folderOf(target).c_str(), &info) == 0) {
        id.placed = true;
        id.folderDevice = info.st_dev;
        id.folderInode = info.st_ino;
        id.name = nameIn(target);
    }
    return id;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b)
{
    // Names matter only when neither file exists: two hard links share an inode and are one file.
    if (a.exists || b.exists) {
        return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
    }
    return a.placed && b.placed && a.folderDevice == b.folderDevice && a.folderInode == b.folderInode &&
           a.name == b.name;
}

bool directlyIn(const FileIdentity& file, const FileIdentity& folder)
{
    return file.placed && folder.exists && file.folderDevice == folder.device && file.folderInode == folder.inode;
}
