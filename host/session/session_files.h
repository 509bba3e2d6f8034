#pragma once
// Writing a session's files (its `file` lines) into the work folder.

#include <string>

#include "host/session/session.h"

// Writes each of the session's files into `directory` with exactly its text,
// replacing what was there; files the session does not name are left alone.
// False with `error` naming the first file that cannot be written.
bool writeSessionFiles(const Session& session, const std::string& directory, std::string* error);
