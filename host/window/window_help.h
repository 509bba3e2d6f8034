#pragma once
// The window's keys and mouse as the user reads them, in --help (under
// --close) and at the top of the panel: the keys from their table
// (key_bindings.h), the mouse from the view's (view_mouse.h).

#include <cstddef>
#include <string>

// "Keys: Space plays or pauses, …, Esc or Ctrl+Q quits. Mouse: …." on one
// line, or (`columns` above 0) broken into lines of at most that many
// characters, without a line end after the last.
std::string windowInputHelp(std::size_t columns = 0);
