#pragma once
// What an end the host did not decide leaves behind: a crash, a second stop
// signal, the plug-in ending the process from the side. The host keeps the
// text current as the run goes ("out/a.gif and t.csv are left incomplete",
// the files a session replaced and where their old text is kept), and the
// line of such an end adds it, so the user learns what is left where.

#include <string>

// Replaces the text ("" for nothing to say). Never seen half written by
// putLeftBehind, whichever thread or signal handler runs it.
void setLeftBehind(const std::string& text);

// Writes "; TEXT" on stderr, or nothing. Async-signal-safe.
void putLeftBehind();

// The text as it stands now.
std::string leftBehindText();
