#pragma once
// The work folder: where the plug-in runs and the session's files go. It is
// the folder given (--workdir), a new temporary folder of the run's own (the
// demo, so that no run writes into the current folder unasked), or the
// folder the host started in. Paths the user gave stay where they were given:
// they are taken from the starting folder (host/file/path_from_start.h),
// even once the run has moved.

#include <cstdio>
#include <string>
#include <vector>

#include "host/file/file_identity.h"
#include "host/file/file_replacement.h"
#include "host/session/session.h"

class WorkFolder {
public:
    // `given`: the folder asked for, or empty; without one, `ownFolder` makes
    // a new folder, else the run stays where it started.
    WorkFolder(std::string given, bool ownFolder);

    // Where the folder is, seen from `start`, before it is entered; empty
    // when it is made on entering.
    std::string plannedPath(const std::string& start) const;

    // Moves the process into the folder. A folder of its own is made first
    // and its path said on `report`, "work folder PATH". False with `error`;
    // then givenFolderFailed() tells whether the folder given was at fault.
    bool enter(std::FILE* report, std::string* error);
    bool givenFolderFailed() const { return !given_.empty(); }

    // Before anything is written: no file the session writes into the
    // folder, seen from `start`, may be one of `kept` (the session itself,
    // the plug-in, the drawing library). False with `error`, "NAME:LINE:
    // message". A folder of the run's own, made empty, passes.
    bool checkFiles(const Session& session, const std::string& start, const std::vector<KeptFile>& kept,
                    std::string* error) const;

    // Writes the session's files into the folder entered, before the
    // plug-in's init reads them, none over one of `kept` (checked again as
    // they are written); putFilesBack() undoes that, for a session
    // rejected after init, so that a rejected session changes no file;
    // keepFiles() lets them stand, for a session accepted. Until one of the
    // two, what the files replaced is kept beside them (file_replacement.h);
    // the folder left otherwise keeps the session's files.
    bool writeFiles(const Session& session, const std::vector<KeptFile>& kept, std::string* error);
    bool putFilesBack(std::string* error);
    bool keepFiles(std::string* error);
    // Where the files the session replaced keep what was there, until one
    // of the two (for the line of a run that ends before either).
    std::vector<std::string> keptPaths() const { return previous_.keptPaths(); }
    ~WorkFolder();

private:
    const std::string given_;
    const bool ownFolder_;
    ReplacedFiles previous_;
};
