#pragma once
// Replacing files whole, with a way back: a set of files written, each with
// exactly its new text, and everything they replaced kept until the caller
// lets the new files stand or puts the old ones back.
//
// Each file is written whole or not at all: its text goes into a new file
// beside it, flushed to the disk, which then takes the name. The file that
// was there stays under a second name (a hard link, or a copy where the file
// system has none) until then, so putting it back is one rename: no failing
// read or write leaves a file half written, and a run killed in between
// leaves the old file beside the new one.
//
// Two steps: checkReplacements refuses, before anything is written, what
// cannot be replaced; replaceFiles then writes.

#include <string>
#include <vector>

struct FileReplacement {
    std::string path;  // the file to replace (or make), as messages name it
    std::string text;  // its whole new text
};

// The second name of a file replaced, while it may still be put back:
// ".modeler-host-kept.NAME" beside it.
std::string keptCopyPath(const std::string& target);

// What was there before, for one file replaced.
struct ReplacedFile {
    std::string path;    // as it was asked for, for messages
    std::string target;  // the file written: `path` with its links followed
    bool existed = false;
    std::string kept;  // existed: the file that was there, under its second name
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

private:
    friend bool replaceFiles(const std::vector<FileReplacement>&, ReplacedFiles*, std::string*);
    std::vector<ReplacedFile> files_;
};

// The check step, before anything is written: only regular files are
// replaced, so a path that is a FIFO, a device or a folder, a file this
// process may not write, or a second name of a file earlier in `files` is
// refused. A path where no file is yet passes (the file is made), also
// through a dangling link. False with `error` naming the first refused;
// `writer` ("the session") is who writes them all, for a second name's
// message.
bool checkReplacements(const std::vector<FileReplacement>& files, const std::string& writer, std::string* error);

// The write step: replaces each file in turn with exactly its text, keeping
// its permissions; a symbolic link is followed (the file it points to is
// written, or made). A write that fails puts back the files already written,
// and `error` names the file. On success `replaced` holds what was there,
// for restore() or discard().
bool replaceFiles(const std::vector<FileReplacement>& files, ReplacedFiles* replaced, std::string* error);
