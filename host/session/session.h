#pragma once
// A parsed session: what the parser makes of a session's text and the runner
// plays. Its commands are described, parsed, expanded and written back by
// their rows in session_commands.h.

#include <string>
#include <vector>

#include "host/controls/camera_text.h"

// The most frames one command may draw, and the most a whole session may: more
// than any sensible session, and a guard against a typo that would run for days.
constexpr long long kMaxSessionFrames = 10000000;

struct ControlName {
    bool byId = false;
    int id = 0;
    std::string label;
    // As written in messages: the label in quotes (unprintable bytes
    // escaped), or "id N".
    std::string describe() const;
};

// One per row of the command table (session_commands.h) that makes commands.
enum class CommandKind { Set, Press, Release, Click, Edit, Play, Pause, Rewind, Seek, Camera, Caption };

struct SessionCommand {
    CommandKind kind = CommandKind::Edit;
    int line = 0;           // 1-based line in the session text
    ControlName control;    // Set, Press, Release, Click
    double value = 0;       // Set
    std::string valueText;  // Set: the value as written, for messages
    long long frames = 0;   // Edit; Play (0: start the clock only); Seek: the frame sought, 0 or more;
                            // Camera: the frames its move takes (0: at once); Caption: the frames
                            // it shows for (0: until the next caption line)
    double seconds = 0;     // Play, Camera, Caption with a T s count, converted to frames by the runner
    bool inSeconds = false;
    CameraChoice camera;  // Camera: the view from the next frame on
    bool eased = false;   // Camera: its move starts and stops smoothly (`over N ease`)
    std::string text;     // Caption: the text drawn over the pictures; empty for `caption off`
};

// A file the session writes into the work folder before the plug-in's init.
struct SessionFile {
    std::string name;  // a plain file name: no '/', not "." or ".."
    std::string text;  // the whole text: each of its lines with its line end
    int line = 0;      // the first line naming it, for messages
};

struct Session {
    std::string name;                // the file name (or "<stdin>", "<demo>") used in messages
    std::vector<SessionFile> files;  // in the order first named
    std::vector<SessionCommand> commands;
};
