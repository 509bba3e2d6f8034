#pragma once
// Replacing files whole, with a way back: a set of files written, each with
// exactly its new text, and everything they replaced kept until the caller
// lets the new files stand or puts the old ones back.
//
// Each path is resolved once, when it is checked: its folder is opened as a
// descriptor and every later step acts on that folder and the name in it,
// never on the path again, and on the file found there only while it is
// still the one checked (its device and inode). So a symbolic link swapped
// in after the check is never written through: the file it names is not
// opened, and the write is refused.
//
// A file is written whole or not at all. Its text goes into a new file of
// an unguessable name beside it, made exclusively, given the old file's
// owner, mode, ACL and extended attributes, flushed to the disk, and then
// renamed over it; the old file stays under a second name (a hard link, or
// a copy where the folder takes none) until the caller decides. A file the
// new one could not stand in for (one with other hard links, whose other
// names would keep the old text, or one whose owner or attributes this
// process cannot give a new file) is written in place instead, after a copy
// of it is kept; putting it back copies that back.
//
// Two steps: checkReplacements resolves and refuses, before anything is
// written, what cannot be replaced; replaceFiles then writes.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "host/file/file_identity.h"
#include "host/file/host_file_names.h"

struct FileReplacement {
    std::string path;  // the file to replace (or make), as messages name it
    std::string text;  // its whole new text
};

// The second name of a file `name` replaced, with its random part `tag`:
// ".modeler-host-kept.TAG.NAME", NAME cut to fit a folder's longest name.
std::string keptCopyName(const std::string& name, const std::string& tag);

// A folder opened once, as its descriptor.
struct OpenFolder;

// One file as its check found it.
struct CheckedFile {
    std::string path;  // as asked, for messages
    std::string text;
    std::shared_ptr<const OpenFolder> folder;  // where the file is, links followed once
    std::string name;                          // its name there
    bool existed = false;
    dev_t device = 0;  // existed: the file checked
    ino_t inode = 0;
};

// What the check step resolved, for the write step to act on.
struct CheckedReplacements {
    std::vector<CheckedFile> files;
};

// What was there before, for one file replaced.
struct ReplacedFile {
    CheckedFile file;
    bool inPlace = false;  // written over the old file itself (its copy kept)
    std::string kept;      // existed: the old file's second name in its folder
    dev_t device = 0;      // the file written
    ino_t inode = 0;
};

// What the files replaced were.
class ReplacedFiles {
public:
    // Puts every file back as it was: the file that was there, or no file
    // at all. False with `error` naming every file that could not be put
    // back (and where its old text is kept).
    bool restore(std::string* error);
    // The new files stand: the files kept for restore() are removed. False
    // with `error` naming every one left behind.
    bool discard(std::string* error);
    // Where the old files are kept now, for messages.
    std::vector<std::string> keptPaths() const;

private:
    friend bool replaceFiles(const CheckedReplacements&, ReplacedFiles*, std::string*);
    std::vector<ReplacedFile> files_;
};

// The check step, before anything is written: only regular files are
// replaced, so a path that is a FIFO, a device or a folder, a file this
// process may not write, one of `kept` (the files the caller reads or
// keeps), a second name of a file earlier in `files`, a name of the host's
// own or a dangling symbolic link is refused. A path where no file is yet
// passes (the file is made). A file whose second name from a stopped run is
// still beside it is refused as well, as that may be the only copy of its
// old text; every such name is given. False with `error` naming the
// refused; `writer` ("the session") is who writes them all.
bool checkReplacements(const std::vector<FileReplacement>& files, const std::string& writer,
                       const std::vector<KeptFile>& kept, CheckedReplacements* checked, std::string* error);

// The write step: replaces each file checked in turn with exactly its text.
// A file that is no longer the one checked is refused; a write that fails
// puts back the files already written, and `error` names the file. On
// success `replaced` holds what was there, for restore() or discard().
bool replaceFiles(const CheckedReplacements& checked, ReplacedFiles* replaced, std::string* error);
