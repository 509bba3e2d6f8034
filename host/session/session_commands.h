#pragma once
// The session language's commands as one table, a row per verb in the order
// --help lists them. A row is all the host knows of its command: the verb,
// its forms and their help, the arguments it takes, how its line is parsed,
// the steps it plays (session_steps.h) and how a recording writes it back.
// The parser looks a line's verb up here, the help and the "unknown command"
// message list the rows, the step expansion and the recorder call a row's
// functions; docs/session-language.md lists the same forms, and a test holds
// it to them.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host/session/session.h"
#include "host/session/session_words.h"

class StepMaker;

// One form of a command as --help shows it.
struct CommandForm {
    const char* usage;  // the line as written, with its placeholders
    const char* help;   // what it does; '\n' continues on a further line
};

// How many words may follow the verb; a line with fewer or more is refused
// with the quoted verb and `takes`.
struct CommandArguments {
    std::size_t least;
    std::size_t most;
    const char* takes;  // "takes one control, as in: press save"
};

struct SessionCommandRow {
    const char* verb;
    // The commands its lines make; none for `file`, whose lines make the
    // session's files.
    std::optional<CommandKind> kind;
    bool leading;  // its lines come before every other command's
    std::vector<CommandForm> forms;
    CommandArguments arguments;
    // Reads the line's words (the verb first, their count checked against
    // `arguments`) into `command`, whose kind and line are set; a line that
    // makes no command adds to `session` itself. False with `error`, the
    // message without its location.
    bool (*parse)(const std::vector<SessionWord>& words, SessionCommand* command, Session* session, std::string* error);
    // Appends the steps a command of its kind plays; null where it makes none.
    void (*steps)(const SessionCommand& command, StepMaker* make);
    // The words after the verb that write a command of its kind back, so
    // that it parses to the same command; null where it makes none.
    std::vector<std::string> (*record)(const SessionCommand& command);
};

// Every row, in the order --help lists them.
const std::vector<SessionCommandRow>& sessionCommands();

// The row of `verb`, or null when no command has it.
const SessionCommandRow* findSessionCommand(const std::string& verb);
// The row that makes commands of `kind`.
const SessionCommandRow& sessionCommandRow(CommandKind kind);

// "file, set, press, ...": every verb, in table order.
std::string sessionVerbs();
// The quoted verb and what it takes: a line's message when its count of
// words does not fit.
std::string argumentsFault(const SessionCommandRow& row);

// `command` as a line of a session (without its line end), as a recording
// writes it.
std::string commandLine(const SessionCommand& command);
// The `file` lines that make `file`, as a recording writes them.
std::vector<std::string> fileLines(const SessionFile& file);
