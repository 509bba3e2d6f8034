#pragma once
// A session's files (its `file` lines) written into the work folder, by the
// file room's replace-with-rollback (host/file/file_replacement.h), so what
// was there can be put back when the session is rejected after all.

#include <string>
#include <vector>

#include "host/file/file_replacement.h"
#include "host/session/session.h"

// Writes each of the session's files into `directory` with exactly its text,
// replacing what was there (keeping its owner, permissions and attributes);
// files the session does not name are left alone. Every name is checked
// before anything is written (checkReplacements), none may be one of `kept`
// (the session, the plug-in), and each is then written where its check
// found it, so a refused one leaves all untouched; a write that
// fails puts back the files already written. False with `error` naming the
// first file that cannot be written. `previous` (may be null) receives what
// was there, for restore() or discard(); without it the kept files are
// discarded at once.
bool writeSessionFiles(const Session& session, const std::string& directory, const std::vector<KeptFile>& kept,
                       ReplacedFiles* previous, std::string* error);
