#pragma once
// Writing a session's files (its `file` lines) into the work folder, and
// putting back what was there when the session is rejected after all.
//
// Each file is written whole or not at all: its text goes into a new file
// beside it, flushed to the disk, which then takes the name. The file that
// was there stays under a second name (a hard link, or a copy where the file
// system has none) until the session is accepted or rejected, so putting it
// back is one rename: no failing read or write leaves a file half written,
// and a run killed in between leaves the old file beside the new one.

#include <string>
#include <vector>

#include "host/session/session.h"

// The second name of a file a session replaces, while the run may still
// put it back: ".modeler-host-kept.NAME" beside it.
std::string keptCopyPath(const std::string& target);

// What the work folder held under each name a session wrote.
class PreviousFiles {
public:
    // Puts every file back as it was: the file that was there, or no file
    // at all. False with `error` naming every file that could not be put
    // back (and where its old text is kept).
    bool restore(std::string* error);
    // The session stands: the files kept for restore() are removed. False
    // with `error` naming every one left behind.
    bool discard(std::string* error);

private:
    friend bool writeSessionFiles(const Session&, const std::string&, PreviousFiles*, std::string*);
    struct Previous {
        std::string path;    // as the session names it, for messages
        std::string target;  // the file written: `path` with its links followed
        bool existed = false;
        std::string kept;  // existed: the file that was there, under its second name
    };
    std::vector<Previous> files_;
};

// Writes each of the session's files into `directory` with exactly its text,
// replacing what was there (keeping its permissions); files the session does
// not name are left alone. Only regular files are written: a name that is a
// FIFO, a device or a folder, a file this process may not write, or a second
// name of a file written already is refused before anything is written. A
// symbolic link is followed: the file it points to is written, or made. A
// write that fails puts back the files already written. False with `error`
// naming the first file that cannot be written. `previous` (may be null)
// receives what was there, for restore() or discard(); without it the kept
// files are discarded at once.
bool writeSessionFiles(const Session& session, const std::string& directory, PreviousFiles* previous,
                       std::string* error);
