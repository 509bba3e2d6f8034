#pragma once
// Parsing the session language (see session_language.h).

#include <string>

#include "host/session/session.h"

// Parses `text`. On failure returns false and sets `error` to
// "NAME:LINE: message" for the first bad line.
bool parseSession(const std::string& text, const std::string& name, Session* session, std::string* error);
