#pragma once
// A session: a script of what a user does with the host, one command per
// line. The parser turns text into a Session; the runner plays it.
//
// The language (also in --help and the README):
//
//   # comment                    to the end of the line; blank lines are ignored
//   file NAME                    write the file NAME in the work folder
//   file NAME "TEXT"             ... with TEXT as its next line
//                                (file lines come before every other command; the
//                                lines naming one file are its whole text, written
//                                once, before the plug-in's init; NAME is a plain
//                                file name: no '/', not '.' or '..')
//   set CONTROL VALUE            move a slider (VALUE within its range)
//   press CONTROL                hold a button down
//   release CONTROL              let it go
//   click CONTROL                press, draw one frame, release, draw one frame
//   edit N                       stop the clock and draw N frames
//   play                         start the clock
//   play N | play Ts             start the clock and draw N frames, or T seconds' worth
//   pause                        stop the clock (time stands still)
//   rewind                       time back to 0; the clock keeps playing or pausing
//
// CONTROL is a label as the plug-in registered it, in double quotes when it
// holds blanks ("read file"), or a control id (a plain integer).

#include <string>
#include <vector>

struct ControlName {
    bool byId = false;
    int id = 0;
    std::string label;
    // As written in messages: the label in quotes, or "id N".
    std::string describe() const;
};

enum class CommandKind { Set, Press, Release, Click, Edit, Play, Pause, Rewind };

struct SessionCommand {
    CommandKind kind = CommandKind::Edit;
    int line = 0;       // 1-based line in the session text
    ControlName control;  // Set, Press, Release, Click
    double value = 0;     // Set
    int frames = 0;       // Edit; Play (0: start the clock only)
    double seconds = 0;   // Play with a T s count, converted to frames by the runner
    bool inSeconds = false;
};

// A file the session writes into the work folder before the plug-in's init.
struct SessionFile {
    std::string name;  // a plain file name: no '/', not "." or ".."
    std::string text;  // the whole text: each of its lines with its line end
};

struct Session {
    std::string name;  // the file name (or "<stdin>", "<demo>") used in messages
    std::vector<SessionFile> files;  // in the order first named
    std::vector<SessionCommand> commands;
};
