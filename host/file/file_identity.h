#pragma once
// Which file a path names, whatever its spelling: the one there (device and
// inode), or, where none is yet, the place it would be made (its folder's
// identity and its name). Symbolic links are followed to their end, also a
// dangling one: a file written through it is made where it points.

#include <sys/types.h>

#include <string>

// A file the run reads or keeps, which nothing it writes may replace.
struct KeptFile {
    std::string what;  // "the session", "the work folder's notes.txt"
    std::string path;
};

struct FileIdentity {
    bool exists = false;  // the file is there: `device` and `inode` are its own
    dev_t device = 0;
    ino_t inode = 0;
    bool placed = false;  // the folder it is (or would be) in is there
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    std::string name;  // its name in that folder, after the links
};

// `path` with every symbolic link of its last part followed: the path a
// file opened or made by `path` has. `path` itself when it is not a link.
std::string linkTarget(const std::string& path);

// The folder part of `path` ("." for a bare name) and its last part.
std::string folderOf(const std::string& path);
std::string nameIn(const std::string& path);

FileIdentity fileIdentity(const std::string& path);

// Whether writing one would write the other.
bool sameFile(const FileIdentity& a, const FileIdentity& b);

// Whether `file` is (or would be made) directly in the folder `folder`.
bool directlyIn(const FileIdentity& file, const FileIdentity& folder);
