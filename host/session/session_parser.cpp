/*
 * Reads a session's text line by line into a freshly reset Session. Each line is split into words,
 * and LineParser finds the row of the first word and lets that row's parse fill a command or add
 * to the session. The first bad line ends the reading with its number in the message; what earlier
 * lines added stays in the session, so it is complete only on success.
 */
#include "host/session/session_parser.h"

#include <sstream>

#include "host/session/parse_failure.h"
#include "host/session/session_commands.h"
#include "host/session/session_words.h"
#include "host/text/quoted_text.h"

namespace {

// One instance serves a whole text, because pastLeading_ has to carry over from line to line.
class LineParser {
public:
    explicit LineParser(Session* session) : session_(session) {}

    // A line by its verb's row (session_commands.h). Returns false with
    // `error` (the message without its location).
    bool parse(int line, const std::vector<SessionWord>& words, std::string* error)
    {
        if (words[0].quoted) {
            return fail(error, "a line starts with a command, not a quoted label");
        }
        const SessionCommandRow* row = findSessionCommand(words[0].text);
        if (row == nullptr) {
            return fail(error, "unknown command " + shownQuoted(words[0].text) + " (known: " + sessionVerbs() + ")");
        }
        if (row->leading && pastLeading_) {
            return fail(error, shownQuoted(row->verb) + " lines must come before every other command");
        }
        pastLeading_ = pastLeading_ || !row->leading;
        // The verb is left out: `set 3 1.5` has three words and a count of 2.
        const std::size_t count = words.size() - 1;
        if (count < row->arguments.least || count > row->arguments.most) {
            return fail(error, argumentsFault(*row));
        }
        SessionCommand command;
        command.line = line;
        // For a file line the default kind stays in place and is never used, since a command
        // without a row kind is not stored below.
        command.kind = row->kind.value_or(command.kind);
        if (!row->parse(words, &command, session_, error)) {
            return false;
        }
        if (row->kind) {
            session_->commands.push_back(command);
        }
        return true;
    }

private:
    Session* session_;
    bool pastLeading_ = false;  // a line of a command that need not lead has been read
};

}  // namespace

bool parseSession(const std::string& text, const std::string& name, Session* session, std::string* error)
{
    *session = Session();
    session->name = name;
    LineParser parser(session);
    // A byte-order mark is no part of the first line.
    static const std::string kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream lines(
        text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? text.substr(kByteOrderMark.size()) : text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before the line is looked at, so blank and comment lines count too.
        ++number;
        std::vector<SessionWord> words;
        std::string message;
        // A line without words is skipped here; parse reads words[0] and must not be given an
        // empty list.
        if (!splitWords(line, &words, &message) || (!words.empty() && !parser.parse(number, words, &message))) {
            *error = name;
            *error += ":" + std::to_string(number) + ": " + message;
            return false;
        }
    }
    return true;
}
