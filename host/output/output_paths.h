#pragma once
// The output paths of a run, checked before anything is loaded or written:
// each must be writable, and none may be a file the run reads or keeps (the
// session, the plug-in, the files the session writes into the work folder),
// the same file as another output, or a name --frames-dir writes; and checked
// again after the plug-in's init: none may be a file the plug-in holds open.
// Files are compared by identity (host/file/file_identity.h: links
// followed to where the file is or would be made), not by how their paths
// are spelled.

#include <string>
#include <vector>

#include "host/file/file_identity.h"

struct OutputPath {
    std::string option;   // "--gif"
    std::string path;     // as the user gave it, for messages
    std::string opened;   // the path the host opens (from the starting folder)
    bool folder = false;  // --frames-dir: a folder the host may make
};

// False with one line naming the option and the fault.
bool checkOutputPaths(const std::vector<OutputPath>& outputs, const std::vector<KeptFile>& kept, std::string* error);

// False with one line naming the first output that is a file this process
// holds open: the plug-in's own files, which it opens in its init (standard
// input, output and error aside).
bool checkNoOutputHeldOpen(const std::vector<OutputPath>& outputs, std::string* error);

// Whether `name` is one --frames-dir writes: frame-NNNNN.png, five digits
// or more.
bool isFrameFileName(const std::string& name);

// The frame-NNNNN.png files in `folder`, by name.
std::vector<std::string> frameFilesIn(const std::string& folder);
