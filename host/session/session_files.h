#pragma once
// Writing a session's files (its `file` lines) into the work folder, and
// putting back what was there when the session is rejected after all.

#include <string>
#include <vector>

#include "host/session/session.h"

// What the work folder held under each name a session wrote: the bytes of
// the file, or that there was none.
class PreviousFiles {
public:
    // Puts every file back as it was: its old bytes, or no file at all.
    // False with `error` naming the first file that could not be restored.
    bool restore(std::string* error);

private:
    friend bool writeSessionFiles(const Session&, const std::string&, PreviousFiles*, std::string*);
    struct Previous {
        std::string path;
        bool existed = false;
        std::string bytes;
    };
    std::vector<Previous> files_;
};

// Writes each of the session's files into `directory` with exactly its text,
// replacing what was there; files the session does not name are left alone.
// Only regular files are written: a name that is a FIFO, a device or a folder
// is refused before anything is written (a symbolic link is followed). A
// write that fails puts back the files already written. False with `error`
// naming the first file that cannot be written. `previous` (may be null)
// receives what was there, for restore().
bool writeSessionFiles(const Session& session, const std::string& directory, PreviousFiles* previous,
                       std::string* error);
