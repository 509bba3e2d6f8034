#pragma once
// What a session must do, predicted from the host's script alone by the rules
// a user is given, with no look at the model's state:
//   - a repaint simulates when the host's time runs more than
//     contract::kSimulateThreshold ahead of the time of the previous repaint
//     (0 after a load); any other repaint edits;
//   - "save" is handled in an editing repaint that finds it down after it was
//     up in an editing repaint, after a run of the animation ended, or after a
//     load;
//   - a handled save of a place whose three numbers are finite appends one
//     record, contract::waypointRecord of ("start(X)", "start(Y)",
//     contract::sceneZ("start(Z)")), to the end of "temp.txt", creating the
//     file if missing; when the text before it does not end in whitespace, a
//     line end goes first, so that the record's first number does not run
//     into the last one there. A place with nan or inf in it is not saved:
//     such a record could never be loaded, and loading would stop at it,
//     before every record saved after it.

#include <string>

#include "tests/support/scripted_host.h"

class ExpectedSession {
public:
    // The text of "temp.txt" before the session; null when the file is missing.
    explicit ExpectedSession(const char* fileText);

    struct Frame {
        bool simulates;  // the repaint simulates
        bool saves;      // "save" is handled (and appends a record if its place is finite)
    };
    // Call with the script of the next repaint, before the model runs it.
    Frame frame(const HostScript& script);
    // The host loads the plug-in afresh.
    void reload();

    // The model's clock after the last repaint: the host time it was given.
    double clock() const { return clock_; }
    bool fileExists() const { return exists_; }
    const std::string& fileText() const { return text_; }
    int handledSaves() const { return handledSaves_; }
    int appendedRecords() const { return appendedRecords_; }

private:
    double clock_ = 0.0;
    bool simulating_ = false;
    bool saveHandledSinceRelease_ = false;
    bool exists_;
    std::string text_;
    int handledSaves_ = 0;
    int appendedRecords_ = 0;
};
