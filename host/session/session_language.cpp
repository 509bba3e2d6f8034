#include "host/session/session_language.h"

#include "host/session/session.h"
#include "host/text/help_columns.h"

const std::vector<SessionCommandHelp>& sessionCommandHelp()
{
    static const std::vector<SessionCommandHelp> commands = {
        {"file", "file NAME", "write the file NAME in the work folder"},
        {"file", "file NAME \"TEXT\"",
         "... with TEXT as its next line. File lines come before\n"
         "every other command; the lines naming one file are its\n"
         "whole text, written once, before the plug-in's init.\n"
         "NAME is a plain file name: no '/', not '.' or '..'"},
        {"set", "set CONTROL VALUE", "move a slider; VALUE must lie within its range"},
        {"press", "press CONTROL", "hold a button down"},
        {"release", "release CONTROL", "let it go"},
        {"click", "click CONTROL", "press, draw one frame, release, draw one frame"},
        {"edit", "edit N", "stop the clock and draw N frames"},
        {"play", "play", "start the clock"},
        {"play", "play N | play Ts",
         "start the clock and draw N frames, or T seconds'\n"
         "worth of frames (play 2.5s)"},
        {"pause", "pause", "stop the clock: time stands still"},
        {"rewind", "rewind",
         "time back to 0, shown by the next frame; the clock\n"
         "keeps playing or pausing"},
        {"seek", "seek N",
         "draw frame N of the animation (its time N steps from\n"
         "0): time back to 0 and N frames replayed unseen, so the\n"
         "plug-in is where a run played from a rewind has it;\n"
         "the clock keeps playing or pausing"},
        {"camera", "camera fit", "the view fitted to what the plug-in draws"},
        {"camera", "camera YAW PITCH DISTANCE",
         "move the view, as --camera does, looking at the\n"
         "fitted view's target"},
        {"camera", "camera YAW PITCH DISTANCE TX TY TZ", "... looking at TX,TY,TZ"},
        {"camera", "camera ... over N | over Ts",
         "move the view there linearly over the next N frames,\n"
         "or T seconds' worth, from where it is; the last of\n"
         "them shows the view named"},
    };
    return commands;
}

std::string sessionVerbs()
{
    std::string verbs;
    std::string previous;
    for (const SessionCommandHelp& command : sessionCommandHelp()) {
        if (command.verb != previous) {
            verbs += (verbs.empty() ? "" : ", ") + std::string(command.verb);
            previous = command.verb;
        }
    }
    return verbs;
}

std::string sessionLanguageHelp()
{
    std::string text = "Session language: one command per line; # starts a comment.\n";
    for (const SessionCommandHelp& command : sessionCommandHelp()) {
        text += helpColumns(command.syntax, command.meaning);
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
