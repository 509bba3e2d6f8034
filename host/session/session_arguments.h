#pragma once
// The arguments of the session's commands, each read from its words one way
// for every command that takes it, and written back the way it reads: a
// control, a number, a frame count or number, a count of frames or seconds,
// a view. The readers return false with `error`, the message without its
// location.

#include <string>
#include <vector>

#include "host/controls/camera_text.h"
#include "host/session/session.h"
#include "host/session/session_words.h"

// A control by id (a bare integer) or by label (anything else, a quoted
// number too).
ControlName controlName(const SessionWord& word);
std::string controlText(const ControlName& name);

// A real number; a quoted word is a label, never a number. `text` keeps the
// word as written, for messages.
bool readValue(const SessionWord& word, double* value, std::string* text, std::string* error);

// A whole count from `least` (a seek's frame number may be 0) to
// kMaxSessionFrames.
bool readFrames(const SessionWord& word, long long least, long long* frames, std::string* error);

// A play's or a camera move's length: N frames or T seconds ("2.5s"), into
// the command's `frames` or `seconds` and `inSeconds`.
bool readCount(const SessionWord& word, SessionCommand* command, std::string* error);
std::string countText(const SessionCommand& command);

// A view from the words after the verb (camera_text.h); `countFault` is the
// message for a count of words that names no view.
bool readView(const std::vector<SessionWord>& words, const std::string& countFault, CameraChoice* camera,
              std::string* error);
std::vector<std::string> viewWords(const CameraChoice& camera);
