/*
 * Builds the help text of the session language: a heading, an entry for each form of each command,
 * then closing notes with the frame limit put in from kMaxSessionFrames.
 */
#include "host/session/session_language.h"

#include "host/session/session.h"
#include "host/session/session_commands.h"
#include "host/text/help_columns.h"

std::string sessionLanguageHelp()
{
    std::string text = "Session language: one command per line; # starts a comment.\n";
    // Walks the same rows the parser looks verbs up in, so a command added to the table appears
    // here without a change.
    for (const SessionCommandRow& row : sessionCommands()) {
        for (const CommandForm& form : row.forms) {
            text += helpColumns(form.usage, form.help);
        }
    }
    text += "CONTROL is a label as the plug-in registered it, quoted when it holds\n"
            "blanks or quotes (\"read file\"; \"start(X)\" or start(X)), or a control id\n"
            "(a plain integer). Commands between two frames all take effect before the\n"
            "later one. A bad line, in its syntax or against the plug-in's panel, stops\n"
            "the host before any frame with FILE:LINE: message and exit status 2, and\n"
            "leaves every file as it was. A session draws 1 to " +
            std::to_string(kMaxSessionFrames) +
            " frames in all,\n"
            "counting those its seeks replay.\n";
    return text;
}
