#pragma once
// The session language, documented once: a session is a script of what a
// user does with the host, one command per line. --help prints this text
// and docs/session-language.md quotes it; its commands' forms come from
// their rows (session_commands.h).

#include <string>

// The whole description: the commands, then how controls are named, what a
// bad line does, and comments.
std::string sessionLanguageHelp();
