#pragma once
// The session language, documented once: a session is a script of what a
// user does with the host, one command per line. --help prints this text
// and docs/session-language.md quotes it; the parser names the verbs from
// the same table.

#include <string>
#include <vector>

struct SessionCommandHelp {
    const char* verb;     // the first word of the line
    const char* syntax;   // the line as written, with its placeholders
    const char* meaning;  // what it does; '\n' continues on a further line
};

// Every form of every command, in the order --help lists them.
const std::vector<SessionCommandHelp>& sessionCommandHelp();

// "file, set, press, ...": each verb once, in table order.
std::string sessionVerbs();

// The whole description: the commands, then how controls are named, what a
// bad line does, and comments.
std::string sessionLanguageHelp();
